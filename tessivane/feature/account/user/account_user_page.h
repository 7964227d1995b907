#pragma once

#include "tessivane_export.h"

#include <QImage>
#include <QLabel>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class QLineEdit;

namespace tessivane {

class AccountPasswordWidget;
class InputTextWidget;
class ProgressDialog;
class TipDialog;
struct AccountUserState;

/// A small bold title over a row of the account page.
class TESSIVANE_EXPORT AccountUserTitleWidget final : public QLabel
{
    Q_OBJECT

public:
    explicit AccountUserTitleWidget(const QString &title, QWidget *parent = nullptr);
};

/// A framed one-line nickname field followed by its counter "length/maximum". Typing stops at
/// the maximum; a longer text from the service is shown whole and counted as it is (20/16).
class TESSIVANE_EXPORT AccountUserNicknameWidget final : public QWidget
{
    Q_OBJECT

public:
    AccountUserNicknameWidget(QSize size, int maxLength, bool readOnly, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;
    QString counterText() const;
    QLineEdit *editor() const { return m_edit; }

private:
    void count();

    int m_maxLength;
    QLineEdit *m_edit;
    QLabel *m_counter;
};

/// The round avatar: the profile's picture (or the packaged one), a dark cover with "Change
/// your avatar" while the pointer is over it.
class TESSIVANE_EXPORT AccountUserAvatar final : public QWidget
{
    Q_OBJECT

public:
    AccountUserAvatar(std::function<void(bool)> onHover, std::function<void()> onClick, QWidget *parent = nullptr);

    /// Shows the picture at `address` (https, or http on this computer), the packaged picture
    /// meanwhile and when there is none.
    void setAddress(const QString &address);
    void setCovered(bool covered);
    bool isCovered() const { return m_covered; }
    bool showsPicture() const { return !m_picture.isNull(); }
    /// Whether a picture address may be fetched: https, or http to this computer.
    static bool isFetchable(const QUrl &address);

    static constexpr int kSize = 63;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    std::function<void(bool)> m_onHover;
    std::function<void()> m_onClick;
    QString m_address;
    QImage m_picture;
    bool m_covered = false;
};

/// The signed-in user's account page in the main window: avatar, nickname, account, password,
/// industry (with the user's own industry text for the entry that takes one) and the link that
/// cancels the account.
class TESSIVANE_EXPORT AccountUserPage final : public QWidget
{
    Q_OBJECT

public:
    explicit AccountUserPage(QWidget *parent = nullptr);
    ~AccountUserPage() override;

    AccountUserAvatar *avatar() const { return m_avatar; }

private:
    void render(const AccountUserState &previous, const AccountUserState &current, bool first);
    void listen(const AccountUserState &previous, const AccountUserState &current);
    void askCancellation();

    std::unique_ptr<ProgressDialog> m_progress;
    std::unique_ptr<TipDialog> m_tip;
    AccountUserAvatar *m_avatar = nullptr;
    AccountUserNicknameWidget *m_nickname = nullptr;
    InputTextWidget *m_account = nullptr;
    InputTextWidget *m_trade = nullptr;
    InputTextWidget *m_ownTrade = nullptr;
};

} // namespace tessivane
