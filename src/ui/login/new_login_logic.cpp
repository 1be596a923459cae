/*
 * Runs the two sign-in methods as coroutines and asks for the page to close through
 * closeRequested. The mobile way passes the agreement gate, hands over to InputMobilePage and
 * forwards its result. The Google way gets an account from the provider, posts it through
 * DeviceSessionService and announces the login on the event bus. Either can outlive this object
 * while it waits, so each holds a QPointer and tests it before using the object again.
 */
#include "ui/login/new_login_logic.h"

#include "core/app/deployment_settings.h"
#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/eventbus/events.h"
#include "core/http/page_request.h"
#include "core/l10n/app_localizations.h"
#include "core/service/device_session_service.h"
#include "core/service/google_sign_in_provider.h"
#include "core/service/loading_overlay.h"
#include "core/service/storage_service.h"
#include "ui/dialog/app_dialog.h"
#include "ui/login/input_mobile_page.h"
#include "ui/login/login_agreement_dialog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonObject>
#include <QPointer>

namespace {
// Sign-in bodies hold text only; "avatar" is sent even when the account has no photo.
QJsonObject googleBody(const GoogleAccount &account)
{
    return QJsonObject{{QStringLiteral("googleId"), account.id},
                       {QStringLiteral("name"), account.displayName},
                       {QStringLiteral("email"), account.email},
                       {QStringLiteral("avatar"), account.photoUrl},
                       {QStringLiteral("idToken"), account.idToken}};
}
} // namespace

NewLoginLogic::NewLoginLogic(QObject *parent)
    : QObject(parent)
{
    printAppId();
}

NewLoginLogic::~NewLoginLogic()
{
    // A sign-in still waiting for the browser has nowhere to go back to.
    if (auto *google = locate<GoogleSignInProvider>())
        google->cancel();
    LoadingOverlay::dismissShown();
}

void NewLoginLogic::setIsAgree(bool agree)
{
    // Ends the loop with the check box: isAgreeChanged sets the box, whose toggled signal calls
    // back here with the same value.
    if (m_isAgree == agree)
        return;
    m_isAgree = agree;
    Q_EMIT isAgreeChanged(agree);
}

void NewLoginLogic::printAppId()
{
    qInfo().noquote() << QCoreApplication::applicationName();
}

QCoro::Task<std::optional<bool>> NewLoginLogic::showBeSureDialog()
{
    co_return co_await LoginAgreementDialog::ask(AppDialog::hostWindow());
}

QCoro::Task<void> NewLoginLogic::mobileLogin()
{
    QPointer<NewLoginLogic> self(this);
    if (!m_isAgree) {
        const std::optional<bool> accepted = co_await showBeSureDialog();
        // Comparing the optional with true covers both an empty answer and false; either ends the
        // sign-in here.
        if (!self || accepted != true)
            co_return;
        setIsAgree(true);
    }
    const QVariant result = co_await InputMobilePage::open();
    if (!self)
        co_return;
    // 1: the user wants another method, so this page stays.
    if (result.typeId() == QMetaType::Int && result.toInt() == 1)
        co_return;
    // Any other result is passed on, an empty one too, so the page then closes with nothing.
    Q_EMIT closeRequested(result);
}

QCoro::Task<void> NewLoginLogic::googleLogin()
{
    QPointer<NewLoginLogic> self(this);
    std::optional<GoogleAccount> account;
    try {
        const QStringList scopes{QStringLiteral("email"), QStringLiteral("profile")};
        auto *google = locate<GoogleSignInProvider>();
        // Thrown into the handler below, so a missing provider ends like a failed sign-in: logged,
        // with nothing shown to the user.
        if (!google)
            throw std::runtime_error("no Google identity provider in this build");
        QString clientId = DeploymentSettings::googleServerClientId();
        account = co_await google->signIn(scopes, std::move(clientId));
    } catch (const std::exception &error) {
        qInfo().noquote() << QStringLiteral("谷歌登录失败: ") + QString::fromUtf8(error.what());
        co_return;
    } catch (...) {
        qInfo().noquote() << QStringLiteral("谷歌登录失败: ") + QStringLiteral("unknown error");
        co_return;
    }
    if (!self || !account)
        co_return;

    // Shared by this coroutine and the action, which fills it while the request runs. The outer
    // optional stays empty if the login never returns a value; the response inside it can be empty
    // on its own, so both are tested below.
    auto attempt = std::make_shared<std::optional<DeviceLoginAttempt>>();
    const QJsonObject body = googleBody(*account);
    PageRequest::Action action = [attempt, body]() -> QCoro::Task<void> {
        QString path = QStringLiteral("/googleLogin");
        *attempt = co_await DeviceSessionService::login(std::move(path), body);
    };
    PageRequest::Options options;
    options.showLoading = false;
    co_await PageRequest::request(std::move(action), std::move(options));
    // Tested before the failure check, because a cancelled attempt without a response would
    // otherwise be shown as a failed login.
    if (*attempt && (*attempt)->cancelled)
        co_return;
    if (!*attempt || !(*attempt)->response) {
        if (auto *overlay = LoadingOverlay::find())
            overlay->showError(L()->loginFailed());
        co_return;
    }
    if (self) {
        self->onLoginSuccess(*(*attempt)->response);
    } else {
        // Signed in all the same: the rest of the application must learn of it.
        if (auto *storage = locate<StorageService>())
            storage->setInt(FramePrefs::createDate, (*attempt)->response->createDate.value_or(0));
        EventBus::bus().emit(Events::onLogin, QVariant::fromValue(UserStatusEvent{}));
    }
}

void NewLoginLogic::onLoginSuccess(const LoginResponseEntity &response)
{
    if (auto *overlay = LoadingOverlay::find())
        overlay->showSuccess(L()->loginSuccess());
    // Not waited for; a failure only affects the new-user hints.
    if (auto *storage = locate<StorageService>())
        storage->setInt(FramePrefs::createDate, response.createDate.value_or(0));
    // Listeners hear of the login after the create date has been handed to storage, with 0 for a
    // missing one, and before the page is asked to close.
    EventBus::bus().emit(Events::onLogin, QVariant::fromValue(UserStatusEvent{}));
    Q_EMIT closeRequested(true);
}
#include "moc_new_login_logic.cpp"
