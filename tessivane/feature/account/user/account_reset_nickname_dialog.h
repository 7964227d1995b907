#pragma once

#include "tessivane_export.h"

#include <QString>

class QWidget;

namespace tessivane {

/// The nickname dialog of the account page: the field holds the profile's nickname, Save sends
/// what it holds (an empty field warns and the dialog stays).
class TESSIVANE_EXPORT AccountResetNicknameDialog
{
public:
    /// Made with a new random version-4 UUID as its tag.
    AccountResetNicknameDialog();

    /// Opens the dialog over `context`, on the `AccountUserBloc` found from there.
    void show(QWidget *context) const;
    const QString &tag() const { return m_tag; }

private:
    QString m_tag;
};

} // namespace tessivane
