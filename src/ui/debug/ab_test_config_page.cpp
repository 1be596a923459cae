/*
 * Builds a scrolling page of cards that show and change A/B overrides. The constructor lays out
 * the bar, the scroll area and the snack bar once; redraw() then throws the cards away and builds
 * them again from AbTestConfigLogic. A click on a variant or platform chip calls the logic, whose
 * refresh signal leads back to redraw(), so the widgets hold no choice of their own and need no
 * updating in place. Payload cards change nothing: they show text and offer it to the clipboard.
 */
#include "ui/debug/ab_test_config_page.h"

#include "ui/debug/ab_test_config_logic.h"
#include "ui/debug/debug_snack_bar.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
QLabel *testConfigPageLabel(const QString &text, TextRole role, TextTone tone, QWidget *parent)
{
    auto *result = new QLabel(text, parent);
    // Set outright because QLabel otherwise guesses the format, and a title or payload holding
    // HTML-like tags would be rendered instead of shown as written.
    result->setTextFormat(Qt::PlainText);
    AppTypography::setRole(result, role, tone);
    return result;
}

// A small rounded tag: text in one colour on a faint wash of it.
QLabel *tag(const QString &text, Look look, const QString &objectName, QWidget *parent)
{
    auto *result = new QLabel(text, parent);
    result->setTextFormat(Qt::PlainText);
    result->setObjectName(objectName);
    AppTheme::setLook(result, look);
    AppTypography::setRole(result, TextRole::smallStrong);
    return result;
}

// The chip is not checkable: its selected state is fixed when it is made, and a changed choice
// shows up through the new chips of the next redraw.
QPushButton *chip(const QString &text, bool selected, const QString &objectName, QWidget *parent)
{
    auto *result = new QPushButton(text, parent);
    result->setObjectName(objectName);
    AppTheme::setLook(result, Look::chip);
    AppTypography::setRole(result, TextRole::label);
    result->setProperty("selected", selected);
    result->setCursor(Qt::PointingHandCursor);
    // Adds 24 pixels to the hint, so a chip whose text asks for 60 gets at least 84. The hint
    // depends on the font, so the role has to be set before this.
    result->setMinimumWidth(result->sizeHint().width() + 24);
    return result;
}

// Returned without a parent; the list layout in redraw() adopts it. The card builders cast
// frame->layout() back to QVBoxLayout, so the layout installed here must stay of that type.
QFrame *testConfigPageCard(const QString &objectName, bool highlighted)
{
    auto *frame = new QFrame;
    frame->setObjectName(objectName);
    AppTheme::setLook(frame, Look::card);
    frame->setProperty("selected", highlighted);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(8);
    return frame;
}

// The row joins the card's layout before it has content. Widgets added to it later are therefore
// reparented to the card, even those made with no parent, as in platformChip().
QHBoxLayout *testConfigPageRow(QVBoxLayout *into)
{
    auto *layout = new QHBoxLayout;
    layout->setSpacing(8);
    into->addLayout(layout);
    return layout;
}
} // namespace

AbTestConfigPage::AbTestConfigPage(QWidget *parent)
    : Page(parent)
    , m_logic(new AbTestConfigLogic(this))
    , m_scroll(new QScrollArea(this))
    , m_snack(nullptr)
{
    setObjectName(QStringLiteral("abTestConfigPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new QWidget(this);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 8, 8, 8);
    auto *back = new QPushButton(QStringLiteral("‹"), bar);
    back->setObjectName(QStringLiteral("abTestBack"));
    AppTheme::setLook(back, Look::subtleTextButton);
    AppTypography::setRole(back, TextRole::headline);
    auto *title = testConfigPageLabel(QStringLiteral("AB 实验配置"), TextRole::barTitle, TextTone::primary, bar);
    title->setObjectName(QStringLiteral("abTestTitle"));
    title->setAlignment(Qt::AlignCenter);
    auto *reset = new QPushButton(QStringLiteral("重置全部"), bar);
    reset->setObjectName(QStringLiteral("abTestResetAll"));
    AppTheme::setLook(reset, Look::strongTextButton);
    AppTypography::setRole(reset, TextRole::bodyStrong);
    // Keeps the title centred between two equally wide sides.
    back->setFixedWidth(reset->sizeHint().width());
    barLayout->addWidget(back);
    barLayout->addWidget(title, 1);
    barLayout->addWidget(reset);
    layout->addWidget(bar);

    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_scroll, 1);
    // Kept out of the layout, since the snack bar lies over the page's lower edge and follows the
    // page's size. Its parent must be the page and not the scrolled content, which is deleted on a
    // redraw.
    m_snack = new DebugSnackBar(this);

    connect(back, &QPushButton::clicked, this, [this] { close(); });
    // The returned task is not awaited. The page hears of the result through the two signals
    // connected below.
    connect(reset, &QPushButton::clicked, this, [this] { m_logic->resetAll(); });
    connect(m_logic, &AbTestConfigLogic::refresh, this, &AbTestConfigPage::redraw);
    connect(m_logic, &AbTestConfigLogic::snack, m_snack, &DebugSnackBar::showMessage);
    // The first fill of the scroll area. It reads m_logic and m_scroll, so both must exist by now.
    redraw();
}

void AbTestConfigPage::redraw()
{
    // Read before the swap, because the bar's range follows its content. setValue() at the end
    // clamps to the range it finds, so a position beyond a shorter list is cut to its bottom.
    const int scrolled = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0;
    // The old cards may be running the click that asked for this redraw.
    if (QWidget *old = m_scroll->takeWidget())
        old->deleteLater();
    // No parent yet: setWidget() gives the filled content to the scroll area, which owns it until
    // takeWidget() hands it back at the next redraw.
    auto *content = new QWidget;
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(16, 8, 16, 24);
    list->setSpacing(12);
    list->addWidget(forcedPlatformCard());
    for (const auto &experiment : AbTestConfigLogic::experiments())
        list->addWidget(experimentCard(experiment.key, experiment.title, experiment.variants));
    auto *section = testConfigPageLabel(QStringLiteral("Payload 型实验（只读）"), TextRole::section, TextTone::sub, content);
    section->setObjectName(QStringLiteral("payloadSection"));
    list->addWidget(section);
    for (const auto &experiment : AbTestConfigLogic::payloadExperiments())
        list->addWidget(payloadCard(experiment.key, experiment.title, experiment.description));
    // Takes up the spare height in a tall window, which would otherwise be spread over the cards.
    list->addStretch(1);
    m_scroll->setWidget(content);
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

// While a platform is forced the card is highlighted and carries a badge; otherwise the badge is
// left out and the first chip is the selected one.
QFrame *AbTestConfigPage::forcedPlatformCard()
{
    const bool forced = m_logic->forcedPlatform().has_value();
    QFrame *frame = testConfigPageCard(QStringLiteral("forcedPlatformCard"), forced);
    auto *layout = static_cast<QVBoxLayout *>(frame->layout());
    QHBoxLayout *head = testConfigPageRow(layout);
    head->addWidget(testConfigPageLabel(QStringLiteral("强制广告平台"), TextRole::sheetTitle, TextTone::primary, frame));
    if (forced)
        head->addWidget(tag(QStringLiteral("已覆盖"), Look::badge, QStringLiteral("platformOverrideBadge"), frame));
    head->addStretch(1);
    auto *description = testConfigPageLabel(QStringLiteral("所有广告位（开屏/Banner/原生/插屏/激励）强制走指定平台，忽略权重"),
                              TextRole::bodySmall, TextTone::sub, frame);
    description->setWordWrap(true);
    layout->addWidget(description);
    QHBoxLayout *chips = testConfigPageRow(layout);
    // An empty optional stands for following the server, so releasing the platform takes the same
    // path through setForcedPlatform() as forcing one.
    chips->addWidget(platformChip(QStringLiteral("跟随线上"), std::nullopt));
    chips->addWidget(platformChip(QStringLiteral("AdScope"), AdPlatformType::adscope));
    chips->addWidget(platformChip(QStringLiteral("ToBid"), AdPlatformType::tobid));
    chips->addStretch(1);
    return frame;
}

QWidget *AbTestConfigPage::platformChip(const QString &label, std::optional<AdPlatformType> platform)
{
    const QString name = platform ? AdPlatformTypes::name(*platform) : QStringLiteral("follow");
    // Comparing optionals covers the released state too: with nothing forced, empty equals empty
    // and the follow chip is selected. With tobid forced, the tobid chip alone matches.
    QPushButton *button = chip(label, m_logic->forcedPlatform() == platform,
                               QStringLiteral("platformChip_") + name, nullptr);
    // Label and platform are captured by value, since the arguments are gone by the time of the
    // click.
    connect(button, &QPushButton::clicked, this,
            [this, label, platform] { m_logic->setForcedPlatform(platform, label); });
    return button;
}

QFrame *AbTestConfigPage::experimentCard(const QString &key, const QString &title,
                                         const QStringList &variants)
{
    // The pin drives the highlight, the badge and the chips, while the tag further down shows what
    // variantInForce() returns. An experiment without a pin therefore still gets a variant tag.
    const std::optional<QString> pinned = m_logic->overrideOf(key);
    QFrame *frame = testConfigPageCard(QStringLiteral("expCard_") + key, pinned.has_value());
    auto *layout = static_cast<QVBoxLayout *>(frame->layout());
    QHBoxLayout *head = testConfigPageRow(layout);
    auto *heading = testConfigPageLabel(title, TextRole::sheetTitle, TextTone::primary, frame);
    heading->setWordWrap(true);
    head->addWidget(heading, 1);
    if (pinned)
        head->addWidget(tag(QStringLiteral("已覆盖"), Look::badge, QStringLiteral("overrideBadge_") + key, frame));
    const QString variant = m_logic->variantInForce(key);
    // The variant named control gets the warning look and other names the success look, whether
    // pinned or not.
    head->addWidget(tag(variant, variant == QLatin1String("control") ? Look::warnBadge : Look::successBadge,
                        QStringLiteral("variantTag_") + key, frame));
    layout->addWidget(testConfigPageLabel(key, TextRole::bodySmall, TextTone::mute, frame));
    QHBoxLayout *chips = testConfigPageRow(layout);
    for (const QString &name : variants) {
        // An empty pin equals no name, so without one the clear chip is selected instead. With
        // variants control and b, and b pinned, chip b is selected and clear is not; a pinned name
        // missing from the list leaves them all unselected. The two-argument arg() fills both
        // places in one pass, so a percent sign in the key is not taken for a placeholder.
        QPushButton *button = chip(name, pinned == name, QStringLiteral("variantChip_%1_%2").arg(key, name), frame);
        connect(button, &QPushButton::clicked, this, [this, key, name] { m_logic->setVariant(key, name); });
        chips->addWidget(button);
    }
    QPushButton *clear = chip(QStringLiteral("清除（走线上）"), !pinned, QStringLiteral("clearChip_") + key, frame);
    connect(clear, &QPushButton::clicked, this, [this, key] { m_logic->clearVariant(key); });
    chips->addWidget(clear);
    chips->addStretch(1);
    return frame;
}

QFrame *AbTestConfigPage::payloadCard(const QString &key, const QString &title,
                                      const QString &description)
{
    // This one value shapes the rest of the card: when it is empty there is no copy chip, and the
    // box shows a muted placeholder in the ordinary font.
    const std::optional<QString> payload = AbTestConfigLogic::prettyJson(AbTestConfigLogic::readPayload(key));
    QFrame *frame = testConfigPageCard(QStringLiteral("payloadCard_") + key, false);
    auto *layout = static_cast<QVBoxLayout *>(frame->layout());
    QHBoxLayout *head = testConfigPageRow(layout);
    head->addWidget(testConfigPageLabel(title, TextRole::sheetTitle, TextTone::primary, frame));
    head->addStretch(1);
    if (payload) {
        QPushButton *copy = chip(QStringLiteral("复制"), false, QStringLiteral("copyChip_") + key, frame);
        // Beside a title, a compact chip keeps the card's head as tall as the others.
        copy->setProperty("compact", true);
        AppTypography::setRole(copy, TextRole::caption);
        // A copy for the click handler, since payload is a local that ends with this call. It is
        // the text as displayed, so JSON stored on one line is copied in its indented form.
        const QString text = *payload;
        connect(copy, &QPushButton::clicked, this, [this, text] {
            QGuiApplication::clipboard()->setText(text);
            m_snack->showMessage(QStringLiteral("已复制"), QStringLiteral("payload 已复制到剪贴板"));
        });
        head->addWidget(copy);
    }
    layout->addWidget(testConfigPageLabel(key, TextRole::bodySmall, TextTone::mute, frame));
    auto *about = testConfigPageLabel(description, TextRole::bodySmall, TextTone::sub, frame);
    about->setWordWrap(true);
    layout->addWidget(about);

    auto *box = testConfigPageLabel(payload.value_or(QStringLiteral("（暂无 payload，等待服务端下发或登录后拉取）")),
                      TextRole::bodySmall, payload ? TextTone::primary : TextTone::mute, frame);
    box->setObjectName(QStringLiteral("payloadBox_") + key);
    // Lets a part of the payload be selected and copied, where the chip takes the whole.
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    AppTheme::setLook(box, Look::tile);
    box->setContentsMargins(10, 10, 10, 10);
    // A fixed-pitch font keeps the JSON's indentation in line. It is set after the label's role,
    // which could otherwise replace the font.
    if (payload)
        box->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(box);
    return frame;
}
#include "moc_ab_test_config_page.cpp"
