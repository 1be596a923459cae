#pragma once

#include "core/eventbus/event_subscriptions.h"
#include "core/http/request_timeouts.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <optional>
#include <utility>

class Clock;
class StorageService;
class UserStateService;
struct UserInfoEntity;

// The mine tab's state: the signed-in account as the tab shows it, three figures of this
// month and the pending booking requests, following the sign-in state and every change that
// moves the figures (read once with the drawer's, FigureReads); and the tab's menu actions.
// The user information and mobile-number pages share the registered instance.
class MineLogic : public QObject {
    Q_OBJECT
public:
    // What the page redraws, by refresh id.
    static inline const QString profileId = QStringLiteral("profile");
    static inline const QString statsId = QStringLiteral("stats");
    static inline const QString bookingId = QStringLiteral("booking");

    explicit MineLogic(const Clock &clock, QObject *parent = nullptr);
    ~MineLogic() override;

    bool loggedIn() const { return m_loggedIn; }
    QString nickname() const { return m_nickname; }
    QString mobileNumber() const { return m_mobileNumber; }
    QString avatarUrl() const { return m_avatarUrl; }
    bool wechatUnbound() const { return m_wechatUnbound; }
    // Nothing while unknown (not loaded yet, or the last read failed): never shown as 0. A
    // re-read keeps the figures shown until it is answered.
    std::optional<int> studentCount() const { return m_studentCount; }
    std::optional<double> monthHours() const { return m_monthHours; }
    std::optional<double> monthIncome() const { return m_monthIncome; }
    // A figure shown while it is read again, after a change that may move it: what shows is
    // older than the practice until the answer comes.
    bool studentCountUpdating() const;
    bool monthUpdating() const;
    int pendingBookingCount() const { return m_pendingBookingCount; }
    const Clock &clock() const { return m_clock; }

    void onInit();
    // Removes the listeners onInit added, and only those.
    void onClose();
    // The account's user id, or empty when no account came back. While a session is stored
    // the tab stays signed in with the name and avatar kept from before, and fills in once the
    // service answers (a failed answer is asked again when the tab is shown).
    QCoro::Task<QString> getUserInfo();
    // The tab came into view: what failed to load is asked again, and the figures changed
    // while it was hidden are read.
    void onShown();
    // The tab left the screen: its figures are not read again until it is shown.
    void onHidden();
    // The last load of the figures left one unknown; the tab asks again when shown.
    bool quickStatsFailed() const { return m_quickStatsFailed; }
    void refreshUserInfo(const UserInfoEntity &user);
    void onNoLogin();
    QCoro::Task<void> login();
    // Reads the three figures again, or joins the read out for them.
    QCoro::Task<void> loadQuickStats();
    QCoro::Task<void> loadPendingBookingCount();
    // No ad platform exists: the banner slot stays empty.
    QCoro::Task<void> loadBannerAd();
    // "recruit" (after a sign-in when needed), "feedback", "aboutUs", "like", "bindWechat",
    // "share"; other keys do nothing.
    QCoro::Task<void> handleMenuClick(QString key);
    void toSettingPage();

    // The account's own changes, from the user information and mobile-number pages. Each
    // shows its own messages; the result says whether the change was made.
    // The name without the white space around it; a blank one is refused unsent.
    QCoro::Task<bool> updateUsername(QString name);
    // A picture from the media picker, cropped and sent as the new avatar.
    QCoro::Task<bool> pickAndUploadAvatar();
    QCoro::Task<bool> unbindWeChat();
    // The new number as typed, the SMS code and the id of the code's request.
    QCoro::Task<bool> changeMobile(QString mobile, QString code, QString msgId);
    // After a confirmation: ends the session on the server, then on this machine.
    QCoro::Task<void> logout();
    // The avatar upload's limits (the media upload's by default).
    static void setAvatarUploadLimitsForTesting(RequestTimeouts::Limits limits);

Q_SIGNALS:
    void refreshRequested(const QString &id);
    // Pages the tab pushes as objects.
    void recruitHomeRequested();
    void aboutUsRequested();

private:
    // The shared reads' figures, while signed in.
    void takeStudentCount();
    void takeMonth();
    QCoro::Task<void> reloadAfterSignIn();
    // The name and avatar kept from the last answer, for a session that is stored.
    void showStoredAccount();
    void openRoute(const QString &route);
    static void toast(const QString &text);
    static void toastError(const QString &text);
    static void toastSuccess(const QString &text);

    const Clock &m_clock;
    StorageService *m_storage;
    UserStateService *m_users;
    EventSubscriptions m_events;

    bool m_loggedIn = false;
    QString m_nickname;
    QString m_mobileNumber;
    QString m_avatarUrl;
    bool m_wechatUnbound = false;
    std::optional<int> m_studentCount;
    std::optional<double> m_monthHours;
    std::optional<double> m_monthIncome;
    int m_pendingBookingCount = 0;
    bool m_userInfoFailed = false;
    bool m_quickStatsFailed = false;
};
