#pragma once

#include "ui/routers/page.h"

#include <QCoro/QCoroTask>

class AvatarView;
class MineLogic;
class QLabel;
class QPushButton;
class TapArea;
class UserInfoRow;

// "/userInfoPage": the signed-in account (avatar, nickname, mobile number, WeChat, registration
// date) and its changes, all through the registered MineLogic; the sign-out at the foot.
class UserInfoPage : public Page {
    Q_OBJECT
public:
    static constexpr int contentMaxWidth = 600;
    static constexpr int avatarDiameter = 80;

    explicit UserInfoPage(MineLogic *logic, QWidget *parent = nullptr);

    // "138****5678" for 11 characters; any other text as it is.
    static QString maskPhone(const QString &mobile);
    // yyyy-MM-dd in local time; empty below 1.
    static QString formatCreateDate(qint64 milliseconds);
    // The first character in upper case; "?" for an empty name.
    static QString initialOf(const QString &name);

    TapArea *avatarButton() const { return m_avatarButton; }
    AvatarView *avatar() const { return m_avatar; }
    QLabel *nameLabel() const { return m_name; }
    UserInfoRow *nicknameRow() const { return m_nicknameRow; }
    UserInfoRow *mobileRow() const { return m_mobileRow; }
    UserInfoRow *wechatRow() const { return m_wechatRow; }
    UserInfoRow *registerRow() const { return m_registerRow; }
    QPushButton *wechatChip() const { return m_wechatChip; }
    QPushButton *logoutButton() const { return m_logout; }

protected:
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildAvatarCard(QWidget *parent);
    QWidget *buildInfoCard(QWidget *parent);
    void refresh();
    void styleChip();
    QCoro::Task<void> editNickname();
    QCoro::Task<void> confirmUnbind();
    QCoro::Task<void> signOut();

    MineLogic *m_logic;
    TapArea *m_avatarButton = nullptr;
    AvatarView *m_avatar = nullptr;
    QLabel *m_name = nullptr;
    UserInfoRow *m_nicknameRow = nullptr;
    UserInfoRow *m_mobileRow = nullptr;
    UserInfoRow *m_wechatRow = nullptr;
    UserInfoRow *m_registerRow = nullptr;
    QPushButton *m_wechatChip = nullptr;
    QPushButton *m_logout = nullptr;
};
