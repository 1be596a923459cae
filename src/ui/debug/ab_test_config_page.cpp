#include "ui/debug/ab_test_config_page.h"

#include "ui/debug/ab_test_config_logic.h"
#include "ui/debug/debug_snack_bar.h"
#include "ui/theme/app_theme_colors.h"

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
QString rgba(QColor color, int alpha = 255)
{
    color.setAlpha(alpha);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

QLabel *label(const QString &text, const QString &role, QWidget *parent)
{
    auto *result = new QLabel(text, parent);
    result->setTextFormat(Qt::PlainText);
    if (!role.isEmpty())
        result->setProperty("role", role);
    return result;
}

// A small rounded tag: text in one colour on a faint wash of it.
QLabel *tag(const QString &text, const QColor &colour, const QString &objectName, QWidget *parent)
{
    auto *result = label(text, {}, parent);
    result->setObjectName(objectName);
    result->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 6px; "
                                         "padding: 2px 8px; font-size: 12px; font-weight: 600;")
                              .arg(rgba(colour), rgba(colour, 36)));
    return result;
}

QPushButton *chip(const QString &text, bool selected, const QString &objectName, QWidget *parent)
{
    auto *result = new QPushButton(text, parent);
    result->setObjectName(objectName);
    result->setProperty("role", QStringLiteral("chip"));
    result->setProperty("selected", selected);
    result->setCursor(Qt::PointingHandCursor);
    result->setMinimumWidth(result->sizeHint().width() + 24);
    return result;
}

QFrame *card(const QString &objectName, bool highlighted, const AppThemeColors &c)
{
    auto *frame = new QFrame;
    frame->setObjectName(objectName);
    frame->setStyleSheet(QStringLiteral("#%1 { background: %2; border: %3 solid %4; border-radius: 12px; }")
                             .arg(objectName, rgba(c.surface),
                                  highlighted ? QStringLiteral("2px") : QStringLiteral("1px"),
                                  rgba(highlighted ? c.primary : c.border)));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(8);
    return frame;
}

QHBoxLayout *row(QVBoxLayout *into)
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
    back->setProperty("role", QStringLiteral("textSub"));
    back->setStyleSheet(QStringLiteral("font-size: 24px;"));
    auto *title = label(QStringLiteral("AB 实验配置"), QStringLiteral("title"), bar);
    title->setObjectName(QStringLiteral("abTestTitle"));
    title->setAlignment(Qt::AlignCenter);
    auto *reset = new QPushButton(QStringLiteral("重置全部"), bar);
    reset->setObjectName(QStringLiteral("abTestResetAll"));
    reset->setProperty("role", QStringLiteral("textStrong"));
    // Keeps the title centred between two equally wide sides.
    back->setFixedWidth(reset->sizeHint().width());
    barLayout->addWidget(back);
    barLayout->addWidget(title, 1);
    barLayout->addWidget(reset);
    layout->addWidget(bar);

    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_scroll, 1);
    m_snack = new DebugSnackBar(this);

    connect(back, &QPushButton::clicked, this, [this] { close(); });
    connect(reset, &QPushButton::clicked, this, [this] { m_logic->resetAll(); });
    connect(m_logic, &AbTestConfigLogic::refresh, this, &AbTestConfigPage::redraw);
    connect(m_logic, &AbTestConfigLogic::snack, m_snack, &DebugSnackBar::showMessage);
    redraw();
}

void AbTestConfigPage::redraw()
{
    const int scrolled = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0;
    // The old cards may be running the click that asked for this redraw.
    if (QWidget *old = m_scroll->takeWidget())
        old->deleteLater();
    auto *content = new QWidget;
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(16, 8, 16, 24);
    list->setSpacing(12);
    list->addWidget(forcedPlatformCard());
    for (const auto &experiment : AbTestConfigLogic::experiments())
        list->addWidget(experimentCard(experiment.key, experiment.title, experiment.variants));
    auto *section = label(QStringLiteral("Payload 型实验（只读）"), QStringLiteral("section"), content);
    section->setObjectName(QStringLiteral("payloadSection"));
    list->addWidget(section);
    for (const auto &experiment : AbTestConfigLogic::payloadExperiments())
        list->addWidget(payloadCard(experiment.key, experiment.title, experiment.description));
    list->addStretch(1);
    m_scroll->setWidget(content);
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

QFrame *AbTestConfigPage::forcedPlatformCard()
{
    const AppThemeColors &c = AppThemeColors::of(this);
    const bool forced = m_logic->forcedPlatform().has_value();
    QFrame *frame = card(QStringLiteral("forcedPlatformCard"), forced, c);
    auto *layout = static_cast<QVBoxLayout *>(frame->layout());
    QHBoxLayout *head = row(layout);
    head->addWidget(label(QStringLiteral("强制广告平台"), QStringLiteral("sheetTitle"), frame));
    if (forced)
        head->addWidget(tag(QStringLiteral("已覆盖"), c.primary, QStringLiteral("platformOverrideBadge"), frame));
    head->addStretch(1);
    auto *description = label(QStringLiteral("所有广告位（开屏/Banner/原生/插屏/激励）强制走指定平台，忽略权重"),
                              QStringLiteral("sub"), frame);
    description->setWordWrap(true);
    layout->addWidget(description);
    QHBoxLayout *chips = row(layout);
    chips->addWidget(platformChip(QStringLiteral("跟随线上"), std::nullopt));
    chips->addWidget(platformChip(QStringLiteral("AdScope"), AdPlatformType::adscope));
    chips->addWidget(platformChip(QStringLiteral("ToBid"), AdPlatformType::tobid));
    chips->addStretch(1);
    return frame;
}

QWidget *AbTestConfigPage::platformChip(const QString &label, std::optional<AdPlatformType> platform)
{
    const QString name = platform ? AdPlatformTypes::name(*platform) : QStringLiteral("follow");
    QPushButton *button = chip(label, m_logic->forcedPlatform() == platform,
                               QStringLiteral("platformChip_") + name, nullptr);
    connect(button, &QPushButton::clicked, this,
            [this, label, platform] { m_logic->setForcedPlatform(platform, label); });
    return button;
}

QFrame *AbTestConfigPage::experimentCard(const QString &key, const QString &title,
                                         const QStringList &variants)
{
    const AppThemeColors &c = AppThemeColors::of(this);
    const std::optional<QString> pinned = m_logic->overrideOf(key);
    QFrame *frame = card(QStringLiteral("expCard_") + key, pinned.has_value(), c);
    auto *layout = static_cast<QVBoxLayout *>(frame->layout());
    QHBoxLayout *head = row(layout);
    auto *heading = label(title, QStringLiteral("sheetTitle"), frame);
    heading->setWordWrap(true);
    head->addWidget(heading, 1);
    if (pinned)
        head->addWidget(tag(QStringLiteral("已覆盖"), c.primary, QStringLiteral("overrideBadge_") + key, frame));
    const QString variant = m_logic->variantInForce(key);
    head->addWidget(tag(variant, variant == QLatin1String("control") ? c.warn : c.success,
                        QStringLiteral("variantTag_") + key, frame));
    layout->addWidget(label(key, QStringLiteral("hint"), frame));
    QHBoxLayout *chips = row(layout);
    for (const QString &name : variants) {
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
    const AppThemeColors &c = AppThemeColors::of(this);
    const std::optional<QString> payload = AbTestConfigLogic::prettyJson(AbTestConfigLogic::readPayload(key));
    QFrame *frame = card(QStringLiteral("payloadCard_") + key, false, c);
    auto *layout = static_cast<QVBoxLayout *>(frame->layout());
    QHBoxLayout *head = row(layout);
    head->addWidget(label(title, QStringLiteral("sheetTitle"), frame));
    head->addStretch(1);
    if (payload) {
        QPushButton *copy = chip(QStringLiteral("复制"), false, QStringLiteral("copyChip_") + key, frame);
        // Beside a title, a compact chip keeps the card's head as tall as the others.
        copy->setStyleSheet(QStringLiteral("padding: 3px 12px; font-size: 13px;"));
        const QString text = *payload;
        connect(copy, &QPushButton::clicked, this, [this, text] {
            QGuiApplication::clipboard()->setText(text);
            m_snack->showMessage(QStringLiteral("已复制"), QStringLiteral("payload 已复制到剪贴板"));
        });
        head->addWidget(copy);
    }
    layout->addWidget(label(key, QStringLiteral("hint"), frame));
    auto *about = label(description, QStringLiteral("sub"), frame);
    about->setWordWrap(true);
    layout->addWidget(about);

    auto *box = label(payload.value_or(QStringLiteral("（暂无 payload，等待服务端下发或登录后拉取）")),
                      payload ? QString() : QStringLiteral("hint"), frame);
    box->setObjectName(QStringLiteral("payloadBox_") + key);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; padding: 10px;")
                           .arg(rgba(c.surface2)));
    if (payload)
        box->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(box);
    return frame;
}
