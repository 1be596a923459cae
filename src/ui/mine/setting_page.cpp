/*
 * Builds the settings page as a column of titled cards and runs what its rows start. The
 * constructor reads the theme, the lesson preference and the session token once, then creates the
 * sections from them. A flipped switch goes through a setter that updates the member, writes it to
 * storage when there is one and refreshes the subtitles. Exporting and deleting the account are
 * coroutines that can outlive the page, so they hold guarded pointers and test them after a wait
 * before touching the page again.
 */
#include "ui/mine/setting_page.h"

#include "core/app/constants.h"
#include "core/app/deployment_settings.h"
#include "core/app/frame_prefs.h"
#include "core/app/lesson_prefs.h"
#include "core/app/service_locator.h"
#include "core/http/request_client.h"
#include "core/l10n/app_localizations.h"
#include "core/service/account_deletion_service.h"
#include "core/service/loading_overlay.h"
#include "core/service/personal_data_export_service.h"
#include "core/service/storage_service.h"
#include "core/util/save_file_mobile.h"
#include "ui/device/device_management_page.h"
#include "ui/dialog/app_dialog.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/mine/cancel_account_dialogs.h"
#include "ui/mine/personal_data_save_dialog.h"
#include "ui/mine/setting_tile.h"
#include "ui/routers/navigator.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_typography.h"
#include "ui/web/legal_links.h"
#include "ui/web/web_view_page.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/toggle_switch.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <functional>

namespace {
Q_LOGGING_CATEGORY(lcSettingPage, "kestrova.settings")

// The design's own accents for the rows' icons, the same in either theme.
const QColor settingBlue(0x21, 0x96, 0xF3);
const QColor settingTeal(0x00, 0x96, 0x88);
const QColor settingRedAccent(0xFF, 0x52, 0x52);
const QColor settingOrange700(0xF5, 0x7C, 0x00);
const QColor settingIndigo(0x3F, 0x51, 0xB5);
const QColor settingGreen700(0x38, 0x8E, 0x3C);
const QColor settingBlueGrey700(0x45, 0x5A, 0x64);
const QColor settingPurple(0x9C, 0x27, 0xB0);
// Not an icon's ink: it colours the trailing words of the account deletion row.
const QColor settingCautionInk(0xD5, 0xA6, 0x70);

// Turns a bare image name into its resource path: "devices" becomes ":/mine/images/devices.svg".
// The square behind the icon gets the same ink at a strength of 0.1.
SettingTile::Icon settingIcon(const QString &name, const QColor &ink)
{
    return {QStringLiteral(":/mine/images/") + name + QStringLiteral(".svg"), ink, 0.1};
}

QFrame *settingDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    AppTheme::setLook(line, Look::divider);
    line->setFixedHeight(1);
    return line;
}

// Needs no page, so a flow can still report after its page has gone. Without an overlay the
// message is dropped.
void settingToast(bool success, const QString &text)
{
    if (LoadingOverlay *overlay = LoadingOverlay::find())
        success ? overlay->showSuccess(text) : overlay->showError(text);
}
} // namespace

// The order matters: the members are read first because the switches and the account section
// depend on them, and both switch tiles must exist before refreshSubtitles() runs at the end.
SettingPage::SettingPage(QWidget *parent)
    : Page(parent)
    , m_storage(locate<StorageService>())
{
    setObjectName(QStringLiteral("settingPage"));
    AppTheme::setLook(this, Look::page);
    const auto t = L();
    // Read once: the page does not follow sign-ins or sign-outs while it is open.
    m_isDarMode = AppTheme::isDark();
    // Without storage, or with nothing stored yet, finishing is allowed.
    m_allowFinishWhenInsufficientHours =
        m_storage ? m_storage->getBool(LessonPrefs::allowFinishWhenInsufficientHours, true) : true;
    // A non-empty token is the whole test; whether the server still accepts it is not asked here.
    m_signedIn = m_storage && !m_storage->getString(FramePrefs::userToken).isEmpty();

    auto *bar = new AppBar(t->settingTitle(), this);
    connect(bar, &AppBar::backRequested, this, [this] { close(); });
    // The column lies in the scrolled content widget, which is fetched here as the parent for the
    // sections and their tiles.
    QVBoxLayout *column = ScrollColumn::underBar(this, bar, contentMaxWidth, {16, 12, 16, 24}, 0);
    QWidget *inner = column->parentWidget();

    // When signed out these three tiles are never created, so tile() finds nothing under their
    // names.
    if (m_signedIn) {
        auto *devices = new SettingTile(QStringLiteral("settingDevices"), settingIcon(QStringLiteral("devices"), settingBlue),
                                        QStringLiteral("登录设备"), inner);
        devices->setSubtitle(QStringLiteral("查看并管理当前账号的登录设备"));
        connect(devices, &SettingTile::clicked, this, [] {
            if (Navigator *navigator = Navigator::instance())
                navigator->pushPage(new DeviceManagementPage);
        });
        auto *exportTile = new SettingTile(QStringLiteral("settingExport"),
                                           settingIcon(QStringLiteral("file_download"), settingTeal),
                                           t->settingExportPersonalData(), inner);
        exportTile->setSubtitle(t->settingExportPersonalDataSubtitle());
        connect(exportTile, &SettingTile::clicked, this, [this] { exportPersonalData(); });
        auto *cancel = new SettingTile(QStringLiteral("settingCancelAccount"),
                                       settingIcon(QStringLiteral("cancel"), settingRedAccent), t->settingCancelTitle(), inner);
        cancel->setSubtitle(t->settingCancelAccountSubtitle());
        cancel->setTrailingText(t->settingCancelAccountTrailing(), settingCautionInk);
        connect(cancel, &SettingTile::clicked, this, [this] { cancelAccount(); });
        column->addWidget(section(t->settingAccountSection(), {devices, exportTile, cancel}, inner));
    }

    m_darkTile = new SettingTile(QStringLiteral("settingDarkMode"), settingIcon(QStringLiteral("palette"), settingBlue),
                                 t->settingDarkMode(), inner);
    ToggleSwitch *dark = m_darkTile->addSwitch();
    dark->setObjectName(QStringLiteral("settingDarkModeSwitch"));
    // Set before the signal is connected, so showing the current state neither applies the theme
    // again nor writes to storage. The lesson switch below keeps the same order.
    dark->setChecked(m_isDarMode);
    connect(dark, &ToggleSwitch::toggled, this, [this](bool on) { setDarkMode(on); });
    column->addWidget(section(t->settingAppearanceSection(), {m_darkTile}, inner));

    m_lessonTile = new SettingTile(QStringLiteral("settingAllowFinish"), settingIcon(QStringLiteral("school"), settingOrange700),
                                   t->settingAllowFinishWhenInsufficient(), inner);
    ToggleSwitch *allow = m_lessonTile->addSwitch();
    allow->setObjectName(QStringLiteral("settingAllowFinishSwitch"));
    allow->setChecked(m_allowFinishWhenInsufficientHours);
    connect(allow, &ToggleSwitch::toggled, this, [this](bool on) { setAllowFinish(on); });
    column->addWidget(section(t->settingLessonSection(), {m_lessonTile}, inner));

    // One row of the agreement card as data. The name becomes the tile's object name, by which
    // tile() finds it, and open runs on a click.
    struct Legal {
        QString name;
        QString icon;
        QColor ink;
        QString title;
        std::function<void()> open;
    };
    // The two list pages fetch their address and title inside the lambda, at the time of the
    // click, while the row's own title is fixed when the page is built.
    const QList<Legal> legal{
        {QStringLiteral("settingUserAgreement"), QStringLiteral("article"), settingIndigo, t->settingUserAgreement(),
         [] { LegalLinks::open(LegalLinks::service); }},
        {QStringLiteral("settingPrivacyPolicy"), QStringLiteral("verified_user"), settingGreen700, t->settingPrivacyPolicy(),
         [] { LegalLinks::open(LegalLinks::privacy); }},
        {QStringLiteral("settingPersonalInfoList"), QStringLiteral("info"), settingBlueGrey700, t->settingPersonalInfoList(),
         [] { WebViewPage::open(DeploymentSettings::personalInfoListUrl(), L()->settingPersonalInfoList()); }},
        {QStringLiteral("settingThirdPartyShareList"), QStringLiteral("share"), settingPurple,
         t->settingThirdPartyShareList(),
         [] { WebViewPage::open(DeploymentSettings::thirdPartyShareListUrl(), L()->settingThirdPartyShareList()); }}};
    QList<SettingTile *> legalTiles;
    for (const Legal &row : legal) {
        auto *tile = new SettingTile(row.name, settingIcon(row.icon, row.ink), row.title, inner);
        // The connection keeps its own copy of the function, so it still works after this local
        // list is gone.
        connect(tile, &SettingTile::clicked, this, row.open);
        legalTiles << tile;
    }
    column->addWidget(section(t->settingAgreementSection(), legalTiles, inner));
    // Takes up the spare height, which keeps the sections together at the top of a tall window.
    column->addStretch(1);
    setClosesOnEscape(true);
    refreshSubtitles();
}

// Stacks a heading over a card and moves the given tiles into that card, which owns them from then
// on. Dividers go between tiles only: three tiles get two lines, a single tile gets none.
QWidget *SettingPage::section(const QString &title, const QList<SettingTile *> &tiles, QWidget *parent)
{
    auto *block = new QWidget(parent);
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 12, 0, 4);
    layout->setSpacing(8);
    auto *heading = new QLabel(title, block);
    heading->setTextFormat(Qt::PlainText);
    heading->setContentsMargins(4, 0, 0, 0);
    AppTypography::setRole(heading, TextRole::captionStrong, TextTone::sub);
    layout->addWidget(heading);
    auto *card = new QFrame(block);
    AppTheme::setLook(card, Look::card);
    auto *rows = new QVBoxLayout(card);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(0);
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        if (i > 0) {
            auto *inset = new QVBoxLayout;
            // The left inset of 64 starts the line under the tile's title: 16 for the edge, 36 for
            // the icon square and 12 for the gap. A change to those sizes in the tile has to be
            // repeated here.
            inset->setContentsMargins(64, 0, 16, 0);
            inset->addWidget(settingDivider(card));
            rows->addLayout(inset);
        }
        // The tiles arrive as children of the scrolled content; from here they live and die with
        // the card.
        tiles[i]->setParent(card);
        rows->addWidget(tiles[i]);
    }
    layout->addWidget(card);
    return block;
}

// Searches the page's descendants by object name, which the tile's constructor sets from its name
// argument. Gives null when no such tile was built.
SettingTile *SettingPage::tile(const QString &name) const
{
    return findChild<SettingTile *>(name);
}

// Never null after construction, because the constructor calls addSwitch() on this tile; the same
// holds for the lesson switch.
ToggleSwitch *SettingPage::darkModeSwitch() const
{
    return m_darkTile->toggle();
}

ToggleSwitch *SettingPage::lessonSwitch() const
{
    return m_lessonTile->toggle();
}

// Derives both subtitles from the members, not from the switches, so a setter has to update its
// member before calling this.
void SettingPage::refreshSubtitles()
{
    const auto t = L();
    m_darkTile->setSubtitle(
        t->settingDarkModeCurrent(m_isDarMode ? t->settingDarkModeDark() : t->settingDarkModeLight()));
    m_lessonTile->setSubtitle(m_allowFinishWhenInsufficientHours ? t->settingAllowFinishOn()
                                                                 : t->settingAllowFinishOff());
}

// Runs when the user flips the switch. The theme is applied to the whole application first; if the
// application object is not a QApplication that step is skipped, yet the choice is still stored
// and shown.
void SettingPage::setDarkMode(bool dark)
{
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        AppTheme::apply(*app, dark);
    m_isDarMode = dark;
    if (m_storage)
        m_storage->setBool(FramePrefs::isDarkMode, dark);
    refreshSubtitles();
}

// Only the stored preference and the subtitle change here. Without storage the choice lasts as
// long as the page.
void SettingPage::setAllowFinish(bool allow)
{
    m_allowFinishWhenInsufficientHours = allow;
    if (m_storage)
        m_storage->setBool(LessonPrefs::allowFinishWhenInsufficientHours, allow);
    refreshSubtitles();
}

// Asks twice, shows a progress sheet and only then sends the deletion. Leaving either question
// unconfirmed, or losing the page or its window meanwhile, ends the flow before anything is sent.
QCoro::Task<void> SettingPage::cancelAccount()
{
    QPointer<SettingPage> self(this);
    // The dialogs hang on the top-level window, which can go separately from the page, so each has
    // its own guard.
    QPointer<QWidget> anchor(window());
    // The operands run left to right, so both guards are tested after the wait, when they can have
    // become null. Testing them earlier would prove nothing about the page that resumes.
    if (!co_await CancelAccountDialogs::askConsequences(anchor) || !self || !anchor)
        co_return;
    if (!co_await CancelAccountDialogs::askFinalConfirmation(anchor) || !self || !anchor)
        co_return;
    // From here to the result the page is not needed: the service call and the toast work without
    // it, and the sheet has its own guard in case it goes first.
    QPointer<ModalSheet> submitting = CancelAccountDialogs::showSubmitting(anchor);
    // Once the server has deleted the account the sign-out here runs to its end, page or not.
    const AccountDeletionService::Result result = co_await AccountDeletionService::cancelAccount();
    if (submitting)
        submitting->dismiss();
    // A deletion's success was said by the sign-out, before its events.
    if (result.outcome != AccountDeletionService::Outcome::deleted)
        settingToast(false, result.message);
    else if (self && !self->isClosed())
        close();
}

// Confirms, builds the file, asks for a path and writes it, in that order: the file has to exist
// before the question because it supplies the suggested name. Cancelling either dialog ends the
// flow without a message.
QCoro::Task<void> SettingPage::exportPersonalData()
{
    QPointer<SettingPage> self(this);
    const auto t = L();
    AppDialogRequest question;
    question.type = AppDialogType::info;
    question.title = t->settingExportPersonalData();
    question.content = t->settingExportConfirmMessage();
    question.cancelText = t->actionCancel();
    question.confirmText = t->settingExportConfirmButton();
    const std::optional<bool> answer = co_await AppDialog::show(std::move(question));
    // An empty answer and an explicit no both stop the export. The page is tested first because
    // m_storage is read through it below.
    if (!self || !answer || !*answer)
        co_return;
    LoadingScope loading(t->settingExporting());
    bool failed = false;
    QString saved;
    try {
        PersonalDataExportService service(RequestClient::instance(), m_storage);
        PersonalDataExportFile file = co_await service.buildExportFile();
        // Ended before the save dialog opens, so that the loading display is not up while the user
        // picks a path.
        loading.end();
        // A page closed meanwhile takes the export with it.
        if (!self || self->isClosed())
            co_return;
        // A copy is handed to the dialog, which leaves the file whole for the share step.
        QString suggested = file.fileName;
        const std::optional<QString> path = co_await PersonalDataSaveDialog::ask(std::move(suggested));
        if (!self || !path)
            co_return;
        co_await PersonalDataExportService::share(std::move(file), *path);
        // Reached only once the share step has completed, so the path announced below is one that
        // was handed over without an exception.
        saved = *path;
    } catch (...) {
        // The file's content and the server's message stay out of the log.
        qCWarning(lcSettingPage) << "personal-data export failed";
        // Only noted here; the message waits until the loading display has ended and the page is
        // known to be open.
        failed = true;
    }
    // Needed when building the file threw before the earlier end() was reached.
    loading.end();
    // A save that finished after the page was closed stays on disk, but neither its success nor
    // its failure is announced.
    if (!self || self->isClosed())
        co_return;
    if (failed)
        settingToast(false, t->settingExportFailed());
    else
        SaveFileMobile::announce(saved, t->settingExportSuccess());
}
#include "moc_setting_page.cpp"
