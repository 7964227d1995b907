#pragma once

#include "tessivane_export.h"

#include <QObject>
#include <QString>

namespace tessivane {

/// The text value that a field and its owner share. The owner makes it with the first text,
/// keeps it for the life of its screen, listens to `valueChanged` and may set it at any time;
/// setting the text it already holds notifies nobody.
class TESSIVANE_EXPORT InputValueNotifier : public QObject
{
    Q_OBJECT

public:
    explicit InputValueNotifier(QString value = {}, QObject *parent = nullptr);

    const QString &value() const { return m_value; }
    void setValue(const QString &value);

Q_SIGNALS:
    void valueChanged(const QString &value);

private:
    QString m_value;
};

} // namespace tessivane
