/*
 * Builds a fixed-width activity poster from live widgets and turns that widget tree into a PNG for
 * the downloads folder. The constructor creates the poster once; rebuildBody only moves it between
 * a narrow and a wide layout as the page is resized. The teacher profile and the code picture load
 * in the background for viewing, and a save loads the pictures again with a time limit, since the
 * capture needs them in place. savePoster checks the folder and calls capturePoster, which awaits
 * prepareImages, lets one more frame pass and grabs the widget. Coroutines can outlive the page,
 * so they hold it through a QPointer across their waits.
 */
#include "ui/recruit/recruit_activity_poster_page.h"

#include "core/app/app_paths.h"
#include "core/service/avatar_cache.h"
#include "core/service/loading_overlay.h"
#include "core/service/media_image_loader.h"
#include "core/service/recruit_api_service.h"
#include "ui/export/repaint_boundary_utils.h"
#include "ui/recruit/recruit_activity_card.h"
#include "ui/recruit/recruit_activity_cover.h"
#include "ui/recruit/recruit_home_parts.h"
#include "ui/recruit/recruit_section.h"
#include "ui/recruit/recruit_ui.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/sheet_parts.h"
#include "ui/widgets/svg_icon.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

namespace {
constexpr int recruitPosterWidth = 360;
// One value for the whole process, applied to each picture separately. Tests shorten it through
// setImageWaitForTesting.
int recruitPosterWaitMs = RecruitActivityPosterPage::imageWaitMs;

// The poster is a picture to share: it keeps its light look in either theme.
const QColor recruitPosterInk = QColor::fromRgba(0xFF1F2937);
const QColor recruitPosterGrey = QColor::fromRgba(0xFF6B7280);

using RecruitHomeParts::recruitIconPath;

QLabel *recruitPosterLabel(const QString &text, TextRole role, const QColor &color)
{
    auto *label = new QLabel(text);
    // Titles, intros and addresses are free text, so characters that look like markup have to show
    // as typed instead of being read as rich text.
    label->setTextFormat(Qt::PlainText);
    AppTypography::setRole(label, role);
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }").arg(SheetParts::css(color)));
    return label;
}

// Plain text in at most maxLines lines of the poster's text width; the whole text is its tooltip.
QLabel *recruitPosterClamped(const QString &text, TextRole role, const QColor &color, int maxLines)
{
    // The 40 taken off the width is the 20 px margin on each side of the cover and the body, which
    // leaves 320 px for text. Changing those margins in buildPoster means changing this number
    // too, or the line breaks worked out here stop matching the label. Whether anything was
    // dropped is kept in the "cut" property.
    bool cut = false;
    const QStringList lines = RecruitClampedLabel::clampLines(text, AppTypography::font(role), recruitPosterWidth - 40, maxLines, &cut);
    auto *label = recruitPosterLabel(lines.join(QLatin1Char('\n')), role, color);
    label->setToolTip(text);
    label->setProperty("cut", cut);
    return label;
}

ElidedLabel *recruitPosterElided(const QString &text, TextRole role, const QColor &color)
{
    auto *label = new ElidedLabel(text);
    AppTypography::setRole(label, role);
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }").arg(SheetParts::css(color)));
    return label;
}

QLabel *recruitPosterIcon(const QString &name, int size, const QColor &color)
{
    auto *icon = new QLabel;
    icon->setPixmap(SvgIcon::pixmap(recruitIconPath(name), QSize(size, size), 2.0, color));
    icon->setFixedSize(size, size);
    return icon;
}

// Loads through the loader, giving up after ms: nothing for a failure or a time-out.
QCoro::Task<void> recruitPosterRun(std::function<QCoro::Task<QImage>()> load, std::shared_ptr<std::optional<QImage>> result,
                                   std::weak_ptr<QTimer> done)
{
    // This coroutine runs detached from its waiter, so it may resume long after the waiter gave
    // up. If the load throws, nothing below runs and the waiter simply sits out its full time.
    const QImage image = co_await load();
    // The waiter owns the only lasting reference to the timer. When the lock fails, the waiter has
    // already returned and the late picture is dropped.
    if (std::shared_ptr<QTimer> timer = done.lock()) {
        if (!image.isNull())
            *result = image;
        // Restarting the running timer with 0 ends the wait on the next turn of the event loop. A
        // null image does the same but leaves the result empty, so a plain failure does not cost
        // the whole time limit.
        timer->start(0);
    }
}

// Races a load against a single-shot timer, with the timer as the only thing awaited. It fires
// either after ms or early, when recruitPosterRun restarts it. With ms = 12000 and a picture that
// arrives after 300 ms, the caller goes on after about 300 ms; with no picture it goes on after
// 12000 ms and gets nullopt.
QCoro::Task<std::optional<QImage>> recruitPosterLoadWithin(std::function<QCoro::Task<QImage>()> load, int ms)
{
    auto result = std::make_shared<std::optional<QImage>>();
    auto timer = std::make_shared<QTimer>();
    timer->setSingleShot(true);
    // The timer has to be started before the load. A load that finishes at once restarts it with
    // 0, and a later start(ms) would overwrite that and force the full wait.
    timer->start(ms);
    // The returned task is dropped on purpose: a QCoro task starts running when it is called and
    // carries on without its handle. The result is shared because either side may finish first.
    recruitPosterRun(std::move(load), result, timer);
    // The timer's own awaiter: qCoro on the signal binds its private tag to a null reference.
    co_await timer.get();
    co_return *result;
}

// Crops a picture to a centred circle. The pixmap holds size * ratio pixels but is painted in
// logical units, so the clip and the target rectangle use size while the source rectangle uses
// real pixels.
QPixmap recruitPosterRound(const QImage &image, int size, qreal ratio)
{
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, size, size));
    painter.setClipPath(circle);
    // Expanding makes the shorter side fit exactly and lets the longer one overflow, and the
    // source rectangle then cuts the overflow evenly. For size 44 at ratio 2, a 300x200 picture
    // becomes 132x88, and the 88x88 square is taken from x = (132 - 88) / 2 = 22.
    const QImage scaled = image.scaled(QSize(size, size) * ratio, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    painter.drawImage(QRectF(0, 0, size, size), scaled,
                      QRectF((scaled.width() - size * ratio) / 2, (scaled.height() - size * ratio) / 2, size * ratio, size * ratio));
    return pixmap;
}
} // namespace

RecruitActivityPosterPage::RecruitActivityPosterPage(const RecruitActivitySummary &summary, const QString &promoterName,
                                                     QWidget *parent)
    : Page(parent)
    , m_summary(summary)
    , m_promoter(promoterName)
{
    setObjectName(QStringLiteral("recruitActivityPosterPage"));
    AppTheme::setLook(this, Look::page);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBar(m_promoter.isEmpty() ? QStringLiteral("活动海报") : m_promoter + QStringLiteral("的推广码"), this);
    connect(m_bar, &AppBar::backRequested, this, [this] { close(); });
    layout->addWidget(m_bar);
    m_scroll = ScrollColumn::area(this);
    layout->addWidget(m_scroll, 1);
    m_bottomBar = new QWidget(this);
    m_bottomBar->setObjectName(QStringLiteral("recruitPosterBottomBar"));
    AppTheme::setLook(m_bottomBar, Look::card);
    auto *barLayout = new QHBoxLayout(m_bottomBar);
    barLayout->setContentsMargins(16, 10, 16, 10);
    auto *saveNarrow = RecruitHomeParts::outlinedButton(QStringLiteral("保存图片"), QStringLiteral("save"));
    saveNarrow->setObjectName(QStringLiteral("recruitPosterSaveNarrow"));
    connect(saveNarrow, &QPushButton::clicked, this, [this] { savePoster(); });
    barLayout->addWidget(saveNarrow);
    m_saveButtons << saveNarrow;
    layout->addWidget(m_bottomBar);

    // The order from here on matters. rebuildBody places m_poster and reads m_wide, and the two
    // loaders write into labels that buildFooter creates while the poster is being built.
    m_poster = buildPoster();
    m_wide = recruitIsWideWidth(width());
    rebuildBody();
    // Both loads are started without being awaited, so the page can show at once with its
    // placeholder avatar, name and code icon.
    loadProfile();
    loadCodeForView();
}

RecruitActivityPosterPage::~RecruitActivityPosterPage() = default;

void RecruitActivityPosterPage::setImageWaitForTesting(int ms)
{
    // Zero or a negative value restores the normal limit, which is how a test undoes its change.
    recruitPosterWaitMs = ms > 0 ? ms : imageWaitMs;
}

QString RecruitActivityPosterPage::originalPriceText(double price)
{
    // The shortest form of 299 is "299", which gains ".0", while 299.5 already has a point and
    // stays as it is. Text with an exponent is left alone too, because ".0" after the exponent
    // would no longer be a number.
    QString number = QString::number(price, 'g', QLocale::FloatingPointShortest);
    if (!number.contains(QLatin1Char('.')) && !number.contains(QLatin1Char('e')))
        number += QStringLiteral(".0");
    return QStringLiteral("原价 ¥") + number;
}

QStringList RecruitActivityPosterPage::highlightLines(const QString &highlights)
{
    QStringList lines;
    for (const QString &line : highlights.split(QLatin1Char('\n'))) {
        // Blank lines are dropped before counting, so they do not use up any of the five places:
        // "a", an empty line and " b " give "a" and "b". Text without any usable line gives an
        // empty list, and buildPoster then leaves out the whole block.
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines << trimmed;
        if (lines.size() == 5)
            break;
    }
    return lines;
}

// Builds the poster without a parent; rebuildBody puts it into the current layout. Optional parts
// are left out when their text is empty, so no gaps stay behind. It runs once, so later changes
// reach the poster only through the label members set in buildFooter.
QWidget *RecruitActivityPosterPage::buildPoster()
{
    const RecruitActivity &a = m_summary.activity;
    const QColor accent = recruitTemplateOf(a.coverTemplate).first;
    auto *poster = new QWidget;
    poster->setObjectName(QStringLiteral("recruitPoster"));
    poster->setFixedWidth(recruitPosterWidth);
    poster->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the white background on the poster itself. A bare rule would be
    // inherited by every child widget.
    poster->setStyleSheet(QStringLiteral("#recruitPoster { background: #FFFFFF; }"));
    auto *column = new QVBoxLayout(poster);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *cover = new RecruitActivityCover(a, 202, 0, false);
    cover->setObjectName(QStringLiteral("recruitPosterCover"));
    // The cover carries its own layout, so the texts lie on top of the picture. The stretch added
    // first pushes them to its lower edge.
    auto *over = new QVBoxLayout(cover);
    over->setContentsMargins(20, 12, 20, 18);
    over->setSpacing(6);
    over->addStretch(1);
    if (!a.category.isEmpty()) {
        auto *chip = new QLabel(a.category);
        chip->setObjectName(QStringLiteral("recruitPosterChip"));
        chip->setTextFormat(Qt::PlainText);
        AppTypography::setRole(chip, TextRole::fine);
        chip->setStyleSheet(QStringLiteral("QLabel { color: #FFFFFF; background: rgba(255, 255, 255, 51); border-radius: 10px; padding: 2px 8px; }"));
        over->addWidget(chip, 0, Qt::AlignLeft);
    }
    // The poster's width is fixed, so its cut texts are worked out once.
    auto *title = recruitPosterClamped(a.title, TextRole::posterFigure, Qt::white, 2);
    title->setObjectName(QStringLiteral("recruitPosterTitle"));
    title->setVisible(!a.title.isEmpty());
    over->addWidget(title);
    if (!a.targetAudience.isEmpty()) {
        auto *audience = recruitPosterLabel(QStringLiteral("适合 ") + a.targetAudience, TextRole::small, Qt::white);
        audience->setObjectName(QStringLiteral("recruitPosterAudience"));
        audience->setWordWrap(true);
        over->addWidget(audience);
    }
    column->addWidget(cover);

    auto *body = new QWidget;
    auto *inner = new QVBoxLayout(body);
    inner->setContentsMargins(20, 16, 20, 16);
    inner->setSpacing(12);
    auto *priceRow = new QHBoxLayout;
    priceRow->setSpacing(8);
    auto *price = recruitPosterLabel(recruitPriceText(a), TextRole::posterFigure, accent);
    price->setObjectName(QStringLiteral("recruitPosterPrice"));
    priceRow->addWidget(price, 0, Qt::AlignBottom);
    // The struck-through price needs a value above zero; an unset price or a price of 0 shows only
    // the current one.
    if (a.originalPrice && *a.originalPrice > 0) {
        auto *original = recruitPosterLabel(originalPriceText(*a.originalPrice), TextRole::fine, recruitPosterGrey);
        original->setObjectName(QStringLiteral("recruitPosterOriginal"));
        QFont struck = original->font();
        struck.setStrikeOut(true);
        original->setFont(struck);
        priceRow->addWidget(original, 0, Qt::AlignBottom);
    }
    priceRow->addStretch(1);
    inner->addLayout(priceRow);
    if (!a.intro.isEmpty()) {
        auto *intro = recruitPosterClamped(a.intro, TextRole::small, recruitPosterGrey, 3);
        intro->setObjectName(QStringLiteral("recruitPosterIntro"));
        inner->addWidget(intro);
    }
    const QStringList highlights = highlightLines(a.highlights);
    if (!highlights.isEmpty()) {
        auto *list = new QWidget;
        list->setObjectName(QStringLiteral("recruitPosterHighlights"));
        auto *lines = new QVBoxLayout(list);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(6);
        for (const QString &line : highlights) {
            auto *row = new QHBoxLayout;
            row->setSpacing(6);
            row->addWidget(recruitPosterIcon(QStringLiteral("check_circle"), 16, accent), 0, Qt::AlignTop);
            auto *text = recruitPosterLabel(line, TextRole::small, recruitPosterInk);
            text->setWordWrap(true);
            row->addWidget(text, 1);
            lines->addLayout(row);
        }
        inner->addWidget(list);
    }
    // The grey box is made only when at least one of the two texts exists, so the loop below,
    // which skips an empty one, cannot leave an empty box.
    if (!a.scheduleText.isEmpty() || !a.address.isEmpty()) {
        auto *box = new QWidget;
        box->setObjectName(QStringLiteral("recruitPosterInfo"));
        box->setAttribute(Qt::WA_StyledBackground);
        box->setStyleSheet(QStringLiteral("#recruitPosterInfo { background: #F3F4F6; border-radius: 10px; }"));
        auto *lines = new QVBoxLayout(box);
        lines->setContentsMargins(12, 10, 12, 10);
        lines->setSpacing(6);
        const struct {
            const char *icon;
            QString text;
        } infos[] = {{"clock", a.scheduleText}, {"location", a.address}};
        for (const auto &info : infos) {
            if (info.text.isEmpty())
                continue;
            auto *row = new QHBoxLayout;
            row->setSpacing(6);
            row->addWidget(recruitPosterIcon(QLatin1String(info.icon), 14, recruitPosterGrey), 0, Qt::AlignTop);
            auto *text = recruitPosterLabel(info.text, TextRole::fine, recruitPosterInk);
            text->setWordWrap(true);
            row->addWidget(text, 1);
            lines->addLayout(row);
        }
        inner->addWidget(box);
    }
    auto *rule = new QWidget;
    rule->setFixedHeight(1);
    rule->setAttribute(Qt::WA_StyledBackground);
    rule->setStyleSheet(QStringLiteral("background: #E5E7EB;"));
    inner->addWidget(rule);
    inner->addWidget(buildFooter());
    column->addWidget(body);
    return poster;
}

// Creates m_avatar, m_name and m_code, which the loaders and setters use without a null check, so
// it has to run before any of them.
QWidget *RecruitActivityPosterPage::buildFooter()
{
    auto *footer = new QWidget;
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_avatar = new QLabel;
    m_avatar->setObjectName(QStringLiteral("recruitPosterAvatar"));
    m_avatar->setFixedSize(44, 44);
    m_avatar->setAlignment(Qt::AlignCenter);
    row->addWidget(m_avatar, 0, Qt::AlignVCenter);
    // Passing no image draws the placeholder, and this must come after m_avatar is created just
    // above.
    setAvatarImage({});
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addStretch(1);
    m_name = recruitPosterElided(QStringLiteral("专业老师"), TextRole::labelBold, recruitPosterInk);
    m_name->setObjectName(QStringLiteral("recruitPosterName"));
    texts->addWidget(m_name);
    const QString caption = m_promoter.isEmpty() ? QStringLiteral("扫码查看活动详情、教学作品并预约")
                                                 : m_promoter + QStringLiteral("专属码 · 扫码查看并分享");
    auto *captionLabel = recruitPosterElided(caption, TextRole::micro, recruitPosterGrey);
    captionLabel->setObjectName(QStringLiteral("recruitPosterCaption"));
    texts->addWidget(captionLabel);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    m_code = new QLabel;
    m_code->setObjectName(QStringLiteral("recruitPosterCode"));
    m_code->setAlignment(Qt::AlignCenter);
    const bool hasCode = m_summary.share && !m_summary.share->qrCodeUrl.isEmpty();
    if (hasCode) {
        // The frame fits the code exactly: 74 px of picture from setCodeImage, plus 3 px of
        // padding and 1 px of border on both sides, makes 74 + 6 + 2 = 82. Changing one of these
        // numbers means changing the others, or the code is clipped.
        m_code->setFixedSize(82, 82);
        m_code->setStyleSheet(QStringLiteral("QLabel { background: #FFFFFF; border: 1px solid #E5E7EB; padding: 3px; }"));
    } else {
        m_code->setFixedSize(78, 78);
        m_code->setStyleSheet(QStringLiteral("QLabel { background: #F3F4F6; }"));
    }
    m_code->setPixmap(SvgIcon::pixmap(recruitIconPath(QStringLiteral("qr")), QSize(36, 36), 2.0, recruitPosterGrey));
    row->addWidget(m_code, 0, Qt::AlignVCenter);
    return footer;
}

void RecruitActivityPosterPage::setCodeImage(const QImage &image)
{
    if (image.isNull()) {
        m_code->setPixmap(SvgIcon::pixmap(recruitIconPath(QStringLiteral("qr")), QSize(36, 36), 2.0, recruitPosterGrey));
        return;
    }
    // At least two pixels are kept per logical pixel even on an ordinary screen, so 74 logical px
    // hold a code of up to 148 px. The aspect ratio is kept without cropping, because a code that
    // loses an edge may not scan.
    const qreal ratio = std::max<qreal>(devicePixelRatioF(), 2.0);
    QPixmap pixmap = QPixmap::fromImage(image.scaled(QSize(74, 74) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(ratio);
    m_code->setPixmap(pixmap);
    m_code->setProperty("hasImage", true);
}

void RecruitActivityPosterPage::setAvatarImage(const QImage &image)
{
    const qreal ratio = std::max<qreal>(devicePixelRatioF(), 2.0);
    if (!image.isNull()) {
        // The placeholder's tinted disc comes from the style sheet, so it is cleared or it would
        // show behind the picture.
        m_avatar->setStyleSheet(QString());
        m_avatar->setPixmap(recruitPosterRound(image, 44, ratio));
        m_avatar->setProperty("hasImage", true);
        return;
    }
    m_avatar->setProperty("hasImage", false);
    // The radius is half of the label's 44 px, which turns the square background into a circle.
    m_avatar->setStyleSheet(QStringLiteral("QLabel { background: #E0ECF8; border-radius: 22px; }"));
    m_avatar->setPixmap(SvgIcon::pixmap(recruitIconPath(QStringLiteral("school")), QSize(24, 24), 2.0, QColor::fromRgba(0xFF005DA7)));
}

void RecruitActivityPosterPage::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    // The body is rebuilt only when the width crosses the wide limit. Doing it on every resize
    // would tear down and recreate the widgets while the window is being dragged.
    if (recruitIsWideWidth(width()) != m_wide) {
        m_wide = !m_wide;
        rebuildBody();
    }
}

// Replaces everything around the poster to suit m_wide and puts the same poster widget into the
// new host. Pictures already loaded stay in place, and a capture that is under way keeps a valid
// widget to grab.
void RecruitActivityPosterPage::rebuildBody()
{
    // The poster outlives the layouts around it.
    m_poster->setParent(nullptr);
    if (m_content) {
        // The wide save button belongs to the old host, so its pointer leaves the list first. The
        // test reads the button's name, which is only possible while the button still exists. The
        // narrow button lives in the bottom bar and stays listed.
        m_saveButtons.removeIf([this](QPushButton *b) { return b->objectName() == QLatin1String("recruitPosterSaveWide"); });
        delete m_content;
    }
    const QString description = m_promoter.isEmpty()
        ? QStringLiteral("海报二维码将直接打开本次活动的小程序页面。")
        : QStringLiteral("该二维码只归属于推广员 ") + m_promoter + QStringLiteral("，请勿与其他推广员混用。");
    auto *host = new QWidget;
    m_content = host;
    // Only one save button is on offer at a time: the bottom bar's in the narrow layout, the side
    // column's in the wide one.
    m_bottomBar->setVisible(!m_wide);
    if (m_wide) {
        host->setObjectName(QStringLiteral("recruit_poster_wide_layout"));
        QVBoxLayout *column = ScrollColumn::column(host, 940, QMargins(24, 24, 24, 24), 0);
        auto *row = new QHBoxLayout;
        row->setSpacing(24);
        auto *left = new QHBoxLayout;
        left->addStretch(1);
        left->addWidget(m_poster, 0, Qt::AlignTop);
        left->addStretch(1);
        row->addLayout(left, 1);
        auto *side = new QWidget;
        side->setFixedWidth(330);
        auto *sideColumn = new QVBoxLayout(side);
        sideColumn->setContentsMargins(0, 0, 0, 0);
        sideColumn->setSpacing(16);
        auto *explain = new QWidget;
        auto *explainColumn = new QVBoxLayout(explain);
        explainColumn->setContentsMargins(0, 0, 0, 0);
        explainColumn->setSpacing(8);
        auto *first = new QLabel(description);
        first->setObjectName(QStringLiteral("recruitPosterDescription"));
        first->setTextFormat(Qt::PlainText);
        first->setWordWrap(true);
        AppTypography::setRole(first, TextRole::bodySmall, TextTone::primary);
        auto *note = new QLabel(QStringLiteral("保存后可在微信电脑版、邮件或其他渠道中发送。分享前建议先扫码检查活动内容。"));
        note->setTextFormat(Qt::PlainText);
        note->setWordWrap(true);
        AppTypography::setRole(note, TextRole::caption, TextTone::sub);
        explainColumn->addWidget(first);
        explainColumn->addWidget(note);
        auto *section = new RecruitSection(m_promoter.isEmpty() ? QStringLiteral("分享说明") : QStringLiteral("推广码说明"), explain);
        section->setObjectName(QStringLiteral("recruitPosterSection"));
        sideColumn->addWidget(section);
        auto *save = new QPushButton(QStringLiteral("保存到下载目录"));
        save->setObjectName(QStringLiteral("recruitPosterSaveWide"));
        save->setCursor(Qt::PointingHandCursor);
        save->setMinimumHeight(44);
        save->setIcon(QIcon(SvgIcon::pixmap(recruitIconPath(QStringLiteral("download")), QSize(18, 18), 2.0,
                                            AppTheme::onPrimary(AppTheme::isDark()))));
        AppTheme::setLook(save, Look::primaryButton);
        // The layout can change in the middle of a capture, so a new button takes over the current
        // state instead of starting enabled.
        save->setEnabled(!m_saving);
        connect(save, &QPushButton::clicked, this, [this] { savePoster(); });
        m_saveButtons << save;
        sideColumn->addWidget(save);
        sideColumn->addStretch(1);
        row->addWidget(side, 0, Qt::AlignTop);
        column->addLayout(row);
        column->addStretch(1);
    } else {
        host->setObjectName(QStringLiteral("recruit_poster_narrow_layout"));
        QVBoxLayout *column = ScrollColumn::column(host, 600, QMargins(16, 16, 16, 24), 12);
        auto *explain = new QLabel(description);
        explain->setObjectName(QStringLiteral("recruitPosterDescription"));
        explain->setTextFormat(Qt::PlainText);
        explain->setWordWrap(true);
        explain->setAlignment(Qt::AlignCenter);
        AppTypography::setRole(explain, TextRole::caption, TextTone::sub);
        column->addWidget(explain);
        column->addWidget(m_poster, 0, Qt::AlignHCenter);
        column->addStretch(1);
    }
    // The scroll area takes ownership of the host, and through it of the poster, until the next
    // rebuild takes the poster out again.
    m_scroll->setWidget(host);
}

// Keeps the flag that savePoster tests and the look of all save buttons in step, including the one
// that is hidden at the moment.
void RecruitActivityPosterPage::setSaving(bool saving)
{
    m_saving = saving;
    for (QPushButton *button : std::as_const(m_saveButtons))
        button->setEnabled(!saving);
}

QCoro::Task<void> RecruitActivityPosterPage::loadProfile()
{
    // The page may be closed or destroyed while a request is pending. Members are therefore
    // reached through this pointer, which is tested again after each wait.
    QPointer<RecruitActivityPosterPage> self(this);
    std::optional<RecruitTeacherProfile> profile;
    try {
        profile = co_await RecruitApiService::instance().loadProfile();
    } catch (...) {
        // The poster keeps its general teacher line.
        co_return;
    }
    if (!self || self->isClosed())
        co_return;
    self->m_profile = std::move(profile);
    // The name is shown before the avatar is requested, so a slow picture does not hold back the
    // text. A null picture later leads setAvatarImage back to the placeholder.
    self->showProfile();
    const QString avatar = self->m_profile->avatarUrl;
    if (avatar.isEmpty())
        co_return;
    QString address = avatar;
    const QImage image = co_await AvatarCache::instance().load(std::move(address));
    if (self)
        self->setAvatarImage(image);
}

void RecruitActivityPosterPage::showProfile()
{
    const QString name = m_profile && !m_profile->displayName.isEmpty() ? m_profile->displayName : QStringLiteral("专业老师");
    m_name->setFullText(name);
}

QCoro::Task<void> RecruitActivityPosterPage::loadCodeForView()
{
    // Without a code address nothing is requested and the icon from buildFooter stays.
    // capturePoster refuses to run in the same case.
    if (!m_summary.share || m_summary.share->qrCodeUrl.isEmpty())
        co_return;
    QPointer<RecruitActivityPosterPage> self(this);
    QString code = m_summary.share->qrCodeUrl;
    const QImage image = co_await MediaImageLoader::instance().load(std::move(code));
    if (self)
        self->setCodeImage(image);
}

// Loads the pictures one after another, each with its own limit, so with the normal 12 seconds the
// worst case is about 36 seconds. The caller must have made sure that m_summary.share is set,
// because it is read here without a test.
QCoro::Task<void> RecruitActivityPosterPage::prepareImages()
{
    QPointer<RecruitActivityPosterPage> self(this);
    const QString code = m_summary.share->qrCodeUrl;
    // Named locals: g++ 12 miscompiles temporaries built inside a co_await operand.
    std::function<QCoro::Task<QImage>()> loadCode = [code] { return MediaImageLoader::instance().load(code); };
    const std::optional<QImage> codeImage = co_await recruitPosterLoadWithin(std::move(loadCode), recruitPosterWaitMs);
    // The code is the one picture the poster cannot do without, so a missing one throws and
    // capturePoster turns that into an error message. Missing covers and avatars only go unused.
    if (!codeImage)
        throw std::runtime_error("the code image did not load");
    if (self)
        self->setCodeImage(*codeImage);
    // The cover and the avatar are waited for as long as the code, then left out.
    const RecruitActivity activity = m_summary.activity;
    if (activity.coverType == 1 && !activity.coverUrl.isEmpty()) {
        const QString cover = activity.coverUrl;
        std::function<QCoro::Task<QImage>()> loadCover = [cover] { return MediaImageLoader::instance().load(cover); };
        // The picture is not used here; this step only gives the cover time to load before the
        // capture.
        co_await recruitPosterLoadWithin(std::move(loadCover), recruitPosterWaitMs);
    }
    // The avatar is waited for only if the profile has arrived by now. A profile still on its way
    // does not hold up the save, and the poster keeps its general teacher line.
    if (self && self->m_profile && !self->m_profile->avatarUrl.isEmpty()) {
        const QString avatar = self->m_profile->avatarUrl;
        std::function<QCoro::Task<QImage>()> loadAvatar = [avatar] { return AvatarCache::instance().load(avatar); };
        const std::optional<QImage> image = co_await recruitPosterLoadWithin(std::move(loadAvatar), recruitPosterWaitMs);
        if (self && image)
            self->setAvatarImage(*image);
    }
}

QCoro::Task<std::optional<QByteArray>> RecruitActivityPosterPage::capturePoster()
{
    LoadingOverlay *overlay = LoadingOverlay::find();
    // This exit comes before setSaving(true), so there is no saving state to undo.
    if (!m_summary.share || m_summary.share->qrCodeUrl.isEmpty()) {
        if (overlay)
            overlay->showToast(QStringLiteral("小程序码尚未生成，请返回活动列表后重试"));
        co_return std::nullopt;
    }
    QPointer<RecruitActivityPosterPage> self(this);
    QPointer<QWidget> poster(m_poster);
    // Set before the first wait, so a second press finds m_saving already true in savePoster.
    setSaving(true);
    std::optional<QByteArray> bytes;
    try {
        if (overlay)
            overlay->showLoading(QStringLiteral("生成海报中..."));
        co_await prepareImages();
        // One more frame, so the pictures that just arrived are painted.
        if (poster)
            poster->update();
        // update() only schedules a repaint. The 16 ms pause returns control to the event loop, so
        // the repaint can happen before the grab.
        QTimer frame;
        frame.setSingleShot(true);
        frame.start(16);
        co_await frame;
        if (!poster)
            throw std::runtime_error("the poster is gone");
        bytes = co_await RepaintBoundaryUtils::capturePng(poster);
        LoadingOverlay::dismissShown();
    } catch (...) {
        LoadingOverlay::dismissShown();
        // The overlay is looked up again, since the pointer taken at the start may no longer be
        // valid after the waits.
        if (LoadingOverlay *shown = LoadingOverlay::find())
            shown->showError(QStringLiteral("生成海报失败，请稍后重试"));
        bytes.reset();
    }
    if (self && !self->isClosed())
        self->setSaving(false);
    co_return bytes;
}

QCoro::Task<void> RecruitActivityPosterPage::savePoster()
{
    if (m_saving)
        co_return;
    // The button names the downloads folder: the poster goes there or nowhere.
    const QString downloads = AppPaths::downloadDir();
    // The folder is settled before the capture starts, so a missing one is reported at once
    // instead of after the pictures have loaded. mkpath also succeeds when the folder already
    // exists.
    if (downloads.isEmpty() || !QDir().mkpath(downloads)) {
        if (LoadingOverlay *overlay = LoadingOverlay::find())
            overlay->showError(downloads.isEmpty() ? QStringLiteral("找不到下载目录，海报未保存")
                                                   : QStringLiteral("无法创建下载目录 ") + QDir::toNativeSeparators(downloads)
                                                         + QStringLiteral("，海报未保存"));
        co_return;
    }
    const std::optional<QByteArray> bytes = co_await capturePoster();
    // No message is needed here, because capturePoster has already told the user why there is no
    // picture.
    if (!bytes)
        co_return;
    // The writing is not waited for; it reports on its own.
    RepaintBoundaryUtils::saveImage(*bytes, m_summary.activity.title + QStringLiteral("_海报"), downloads);
}
#include "moc_recruit_activity_poster_page.cpp"
