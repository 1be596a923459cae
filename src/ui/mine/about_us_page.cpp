/*
 * Builds the about screen and runs its actions. The constructor lays out the icon header and a
 * card of rows, then starts getVersionInfo(), which fills the version label and, outside the
 * global flavour, waits for the update check; the offer it stores decides the badge and what a tap
 * on the update row does. Taps on the icon are counted against the injected clock to reach the
 * debug page. contactUs() is static and uses no page state: it copies the contact, then tries an
 * external application, with a toast as the fallback.
 */
#include "ui/mine/about_us_page.h"

#include "core/app/app_clipboard.h"
#include "core/app/clock.h"
#include "core/app/deployment_settings.h"
#include "core/app/environment_config.h"
#include "core/app/flavor.h"
#include "core/app/link_opener.h"
#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "ui/debug/ab_test_config_page.h"
#include "ui/mine/mine_menu_row.h"
#include "ui/routers/navigator.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/version/upgrade_utils.h"
#include "ui/web/legal_links.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/tap_area.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QSvgRenderer>
#include <QTimer>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <exception>

namespace {
// The design's fixed gold for the new-version note, the same in either theme.
const QColor aboutUsNewVersionColor(0xD5, 0xA6, 0x70);

// The application icon in a flat card; it takes taps like a button.
class AboutUsIcon : public TapArea {
public:
    explicit AboutUsIcon(QWidget *parent) : TapArea(parent)
    {
        setObjectName(QStringLiteral("aboutIcon"));
        setFixedSize(AboutUsPage::iconSize, AboutUsPage::iconSize);
        setAccessibleName(Flavor::appTitle());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), 6, 6);
        painter.setClipPath(card);
        m_renderer.render(&painter, QRectF(rect()));
        // The clip only rounds the picture; it is lifted before the interaction layer, which gets
        // the same radius of 6 itself.
        painter.setClipping(false);
        paintInteraction(painter, QRectF(rect()), 6, AppThemeColors::of(this).textPrimary);
    }

private:
    QSvgRenderer m_renderer{QStringLiteral(":/login/images/app_icon.svg")};
};

QFrame *aboutUsDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    AppTheme::setLook(line, Look::divider);
    line->setFixedHeight(1);
    return line;
}

// Without an overlay the message is dropped silently, so callers need no check of their own.
void aboutUsToast(const QString &text)
{
    if (auto *overlay = LoadingOverlay::find())
        overlay->showToast(text);
}

// The clipboard may be missing (no display); the contact still opens. True when copied.
bool aboutUsCopy(const QString &text)
{
    try {
        AppClipboard::setText(text);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}
} // namespace

// The clock is kept by reference and read on each icon tap, so it must outlive the page.
AboutUsPage::AboutUsPage(const Clock &clock, QWidget *parent)
    : Page(parent)
    , m_clock(clock)
{
    setObjectName(QStringLiteral("aboutUsPage"));
    AppTheme::setLook(this, Look::page);
    const auto texts = L();

    auto *bar = new AppBar(texts->mineAboutUs(), this);
    connect(bar, &AppBar::backRequested, this, [this] { close(); });

    QVBoxLayout *column = ScrollColumn::underBar(this, bar, contentMaxWidth, {16, 0, 16, 24}, 0);
    QWidget *inner = column->parentWidget();

    auto *header = new QWidget(inner);
    header->setFixedHeight(headerHeight);
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(12);
    headerLayout->addStretch(1);
    m_icon = new AboutUsIcon(header);
    headerLayout->addWidget(m_icon, 0, Qt::AlignHCenter);
    // Created with an empty version so the header is complete at once; getVersionInfo() puts the
    // real text in.
    m_versionLabel = new QLabel(texts->aboutVersion(QString()), header);
    m_versionLabel->setObjectName(QStringLiteral("aboutVersion"));
    m_versionLabel->setTextFormat(Qt::PlainText);
    AppTypography::setRole(m_versionLabel, TextRole::bodySmall);
    // The design's fixed grey, in either theme.
    m_versionLabel->setStyleSheet(QStringLiteral("color: #999999;"));
    headerLayout->addWidget(m_versionLabel, 0, Qt::AlignHCenter);
    headerLayout->addStretch(1);
    column->addWidget(header);

    // The rows on one card, a hairline between each two; the card's edge closes the list.
    auto *card = new QFrame(inner);
    card->setObjectName(QStringLiteral("aboutRows"));
    AppTheme::setLook(card, Look::card);
    auto *rows = new QVBoxLayout(card);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(0);
    // Adds a divider before each row except the first, so the card is right whether or not the
    // update row exists: four rows get three dividers, the global flavour's three rows get two.
    // The lambda captures locals by reference and must not be stored beyond the constructor.
    const auto addRow = [&](const QString &name, const QString &icon, const QString &title,
                            std::function<void()> action, QColor badgeColor = {}) {
        if (rows->count() > 0)
            rows->addWidget(aboutUsDivider(card));
        // Filled by position, so the order here has to follow the fields of MineMenuRow::Config.
        MineMenuRow::Config config{name, icon, title, {}, false, MineMenuRow::Tone::muted, std::move(action), badgeColor};
        auto *row = new MineMenuRow(std::move(config), card);
        rows->addWidget(row);
        return row;
    };
    if (supportsVersionUpdate()) {
        m_updateRow = addRow(QStringLiteral("aboutUpdate"), QStringLiteral(":/mine/images/download.svg"),
                             texts->aboutVersionUpdate(), [this] { onUpdateTap(); }, aboutUsNewVersionColor);
    }
    m_contactRow = addRow(QStringLiteral("aboutContact"), QStringLiteral(":/mine/images/phone.svg"),
                          texts->aboutContactUs(), [] { contactUs(); });
    m_agreementRow = addRow(QStringLiteral("aboutAgreement"), QStringLiteral(":/mine/images/shield_alert.svg"),
                            texts->settingUserAgreement(), [] { LegalLinks::open(LegalLinks::service); });
    m_privacyRow = addRow(QStringLiteral("aboutPrivacy"), QStringLiteral(":/mine/images/shield_check.svg"),
                          texts->settingPrivacyPolicy(), [] { LegalLinks::open(LegalLinks::privacy); });
    column->addWidget(card);
    column->addStretch(1);

    connect(m_icon, &TapArea::clicked, this, &AboutUsPage::onIconTap);
    // Comes last because the coroutine runs at once up to its first wait and already writes to the
    // version label; the update row must exist too by the time the check answers.
    getVersionInfo();
}

bool AboutUsPage::supportsVersionUpdate() const
{
    return !Flavor::isGlobal();
}

// In the global flavour nothing is awaited, so the signal is emitted while the constructor is
// still running; whoever connects later has to ask isVersionInfoLoaded().
QCoro::Task<void> AboutUsPage::getVersionInfo()
{
    QPointer<AboutUsPage> self(this);
    m_versionText = EnvironmentConfig::appVersion();
    m_versionLabel->setText(L()->aboutVersion(m_versionText));
    if (supportsVersionUpdate()) {
        std::optional<CheckVersionEntity> offer = co_await UpgradeUtils::checkVersion(false);
        // The page may have been closed during the check; its members must not be touched then.
        if (!self)
            co_return;
        m_offer = std::move(offer);
        // m_updateRow is non-null here because the row was created under the same
        // supportsVersionUpdate() condition.
        m_updateRow->setBadge(m_offer ? L()->aboutNewVersion() : QString());
    }
    // Set before the signal, so a slot that queries the page already sees it as loaded.
    m_versionInfoLoaded = true;
    Q_EMIT versionInfoLoaded();
}

void AboutUsPage::onUpdateTap()
{
    if (m_offer)
        UpgradeUtils::showNewVersionAppDialog(*m_offer);
    else
        aboutUsToast(L()->aboutLatestVersion());
}

void AboutUsPage::onIconTap()
{
    const qint64 now = m_clock.nowMs();
    // A gap of exactly 2000 ms still continues the series, 2001 ms restarts it at 1. Taps at 0,
    // 1500, 3400, 5000 and 6900 ms count 1 to 5, and the last one opens the page: only
    // neighbouring taps are compared, not the whole span.
    if (!m_lastTapMs || now - *m_lastTapMs > tapSeriesGapMs)
        m_tapCount = 1;
    else
        ++m_tapCount;
    m_lastTapMs = now;
    if (m_tapCount < tapsToDebugPage)
        return;
    // Starting over from zero means a sixth quick tap counts as 1 and does not open a second page.
    m_tapCount = 0;
    if (Navigator *navigator = Navigator::instance())
        navigator->pushPage(new AbTestConfigPage);
}

void AboutUsPage::contactUs()
{
    if (Flavor::isGlobal()) {
        const QString address = DeploymentSettings::supportEmail();
        const bool copied = aboutUsCopy(address);
        QUrl mail;
        mail.setScheme(QStringLiteral("mailto"));
        mail.setPath(address);
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("subject"), QString::fromLatin1(supportMailSubject));
        mail.setQuery(query);
        // Both the check and the opening itself must succeed; otherwise the toast below shows the
        // address, so the user can still write by hand.
        if (LinkOpener::canOpen(mail) && LinkOpener::open(mail))
            return;
        aboutUsToast((copied ? QStringLiteral("Support email copied: ") : QStringLiteral("Support email: ")) + address);
        return;
    }
    const QString number = DeploymentSettings::supportContactNumber();
    const bool copied = aboutUsCopy(number);
    const QUrl wechat(QStringLiteral("weixin://"));
    // The link carries no number, it only brings the application up. The delayed call is bound to
    // the application object and copies the URL, since this function is static and the page may be
    // gone a second later.
    if (LinkOpener::canOpen(wechat)) {
        aboutUsToast(L()->loginCopiedWechat());
        // The toast is read before the other application comes up.
        QTimer::singleShot(wechatDelayMs, QCoreApplication::instance(), [wechat] { LinkOpener::open(wechat); });
        return;
    }
    const QUrl phone(QStringLiteral("tel:") + number);
    if (LinkOpener::canOpen(phone) && LinkOpener::open(phone))
        return;
    // The number is in the text either way; only the claim that it was copied depends on the
    // clipboard.
    aboutUsToast(copied ? L()->aboutCannotCallCopied(number) : L()->aboutCannotCall(number));
}
#include "moc_about_us_page.cpp"
