/*
 * Holds the parts the recruiting screens share: cover templates, labels and buttons, rows of
 * cards, price and date texts, and the adaptive modal. One width threshold, in
 * recruitIsWideWidth(), decides between wide and narrow; recruitUseWideLayout() applies it to a
 * widget's window, and the modal uses that to choose a centred card or a bottom sheet.
 * fillCardRows() makes rows through cardRow() only as far as the scroll position needs them.
 */
#include "ui/recruit/recruit_ui.h"

#include "ui/dialog/modal_sheet.h"
#include "ui/recruit/recruit_home_parts.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/theme_change.h"
#include "ui/widgets/sheet_parts.h"
#include "ui/widgets/svg_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

namespace {
// Space kept free above and below a wide modal; recruitModalHeightLimit() subtracts it twice.
constexpr int recruitModalEdge = 32;
constexpr int recruitModalMinHeight = 320;
constexpr qreal recruitModalRadius = 16;

// Turns a bare name into a resource path: "music" gives ":/recruit/images/music.svg".
QString recruitIcon(const char *name)
{
    return QStringLiteral(":/recruit/images/") + QLatin1String(name) + QStringLiteral(".svg");
}

// The frame a recruiting sheet's content sits in: the rounded card on wide windows, the
// bottom sheet with its own background and top corners on narrow ones.
class RecruitModalFrame : public QWidget {
public:
    RecruitModalFrame(bool wide, const RecruitModalOptions &options)
        : m_wide(wide)
        , m_options(options)
    {
        setObjectName(QStringLiteral("recruitAdaptiveModal"));
        // paintEvent() draws the background itself, so the style sheet is kept from painting one
        // behind the rounded corners.
        setAttribute(Qt::WA_StyledBackground, false);
    }
    bool isWide() const { return m_wide; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        if (m_wide) {
            shape.addRoundedRect(QRectF(rect()), recruitModalRadius, recruitModalRadius);
            // The colour is looked up at each paint and not stored, so a repaint picks up the
            // current theme.
            painter.fillPath(shape, AppThemeColors::of(this).surface);
            return;
        }
        // A fully transparent background means the content brings its own, and nothing is drawn.
        if (m_options.mobileBackground.alpha() == 0)
            return;
        // Without a radius this is 0, the curves shrink to points and the sheet has square
        // corners.
        const qreal r = m_options.mobileTopRadius.value_or(0);
        const QRectF box(rect());
        // Traced from the bottom left and round the top, with each top corner as the control point
        // of its curve. With a radius of 16 the left edge stops 16 below the top and the curve
        // ends 16 to the right. The bottom corners stay square.
        shape.moveTo(box.bottomLeft());
        shape.lineTo(box.left(), box.top() + r);
        shape.quadTo(box.topLeft(), QPointF(box.left() + r, box.top()));
        shape.lineTo(box.right() - r, box.top());
        shape.quadTo(box.topRight(), QPointF(box.right(), box.top() + r));
        shape.lineTo(box.bottomRight());
        shape.closeSubpath();
        painter.fillPath(shape, m_options.mobileBackground);
    }

private:
    bool m_wide;
    RecruitModalOptions m_options;
};
} // namespace

const QList<RecruitCoverTemplate> &RecruitUi::coverTemplates()
{
    // The first entry is what recruitTemplateOf() falls back to, so the list must not be empty and
    // its order matters.
    static const QList<RecruitCoverTemplate> templates{
        {QStringLiteral("default"), QStringLiteral("简约"), QColor::fromRgba(0xFF1D4ED8), QColor::fromRgba(0xFF60A5FA), recruitIcon("sparkles")},
        {QStringLiteral("music"), QStringLiteral("音乐"), QColor::fromRgba(0xFF7C3AED), QColor::fromRgba(0xFFC084FC), recruitIcon("music")},
        {QStringLiteral("art"), QStringLiteral("美术"), QColor::fromRgba(0xFFDB2777), QColor::fromRgba(0xFFFB7185), recruitIcon("palette")},
        {QStringLiteral("dance"), QStringLiteral("舞蹈"), QColor::fromRgba(0xFF9333EA), QColor::fromRgba(0xFFF472B6), recruitIcon("pose")},
        {QStringLiteral("sports"), QStringLiteral("体育"), QColor::fromRgba(0xFF047857), QColor::fromRgba(0xFF34D399), recruitIcon("ball")},
        {QStringLiteral("academic"), QStringLiteral("学科"), QColor::fromRgba(0xFF0369A1), QColor::fromRgba(0xFF38BDF8), recruitIcon("book")},
        {QStringLiteral("language"), QStringLiteral("语言"), QColor::fromRgba(0xFFB45309), QColor::fromRgba(0xFFFBBF24), recruitIcon("translate")},
        {QStringLiteral("early"), QStringLiteral("启蒙"), QColor::fromRgba(0xFFEA580C), QColor::fromRgba(0xFFFB923C), recruitIcon("toy")}};
    return templates;
}

QLabel *RecruitUi::label(const QString &text, TextRole role, TextTone tone)
{
    auto *label = new QLabel(text);
    // QLabel would otherwise guess the format and render text that looks like markup; this shows
    // it literally.
    label->setTextFormat(Qt::PlainText);
    AppTypography::setRole(label, role, tone);
    return label;
}

QPushButton *RecruitUi::barAction(const QString &name, const QString &icon, const QString &tip,
                                  const QString &accessibleName, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setProperty("role", QStringLiteral("text"));
    button->setAccessibleName(accessibleName.isEmpty() ? tip : accessibleName);
    button->setToolTip(tip);
    button->setCursor(Qt::PointingHandCursor);
    // The colour is baked into the pixmap, so a theme change needs a new one. The lambda runs once
    // now and is handed to ThemeChange::follow() for later; it holds its own copy of the icon name
    // because it outlives this call.
    const auto tint = [button, icon] {
        button->setIcon(QIcon(SvgIcon::pixmap(RecruitHomeParts::recruitIconPath(icon), QSize(22, 22), 2.0,
                                              AppThemeColors::current().textPrimary)));
    };
    tint();
    ThemeChange::follow(button, tint);
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(40, 40);
    return button;
}

QLabel *RecruitUi::statePicture(const QString &icon, qreal devicePixelRatio)
{
    const AppThemeColors &c = AppThemeColors::current();
    auto *picture = new QLabel;
    // The 36px radius in the style is half of this side, which makes the background a circle.
    picture->setFixedSize(72, 72);
    picture->setAlignment(Qt::AlignCenter);
    picture->setAttribute(Qt::WA_StyledBackground);
    picture->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 36px; }").arg(SheetParts::css(c.primarySoft)));
    picture->setPixmap(SvgIcon::pixmap(RecruitHomeParts::recruitIconPath(icon), QSize(34, 34), devicePixelRatio, c.primary));
    return picture;
}

// Sets up only name, look and accessibility; icon, size and position come from
// placeFloatingButton().
QPushButton *RecruitUi::floatingButton(const QString &name, const QString &text, QWidget *page)
{
    auto *button = new QPushButton(page);
    button->setObjectName(name);
    button->setToolTip(text);
    button->setAccessibleName(text);
    button->setCursor(Qt::PointingHandCursor);
    AppTheme::setLook(button, Look::primaryButton);
    return button;
}

// Works from the page's present size and theme, so it has to be called again when either changes.
// The button must have a parent, which is taken as the page.
void RecruitUi::placeFloatingButton(QPushButton *button, const QString &wideText, bool wide, QWidget *list)
{
    button->setIcon(QIcon(SvgIcon::pixmap(RecruitHomeParts::recruitIconPath(QStringLiteral("add")), QSize(22, 22), 2.0,
                                          AppTheme::onPrimary(AppTheme::isDark()))));
    button->setIconSize(QSize(22, 22));
    if (wide) {
        button->setText(wideText);
        button->setFixedSize(132, 52);
        button->setStyleSheet(QStringLiteral("QPushButton { border-radius: 16px; }"));
    } else {
        button->setText(QString());
        button->setFixedSize(56, 56);
        button->setStyleSheet(QStringLiteral("QPushButton { border-radius: 28px; padding: 0; }"));
    }
    QWidget *page = button->parentWidget();
    const int edge = wide ? 28 : 20;
    // Measured from the bottom right corner: on a wide page of 1000 by 700 the button goes to 840,
    // 620.
    button->move(page->width() - button->width() - edge, page->height() - button->height() - edge);
    // Keeps the button above sibling widgets such as the list, which may have been created later.
    button->raise();
    // Reserves room so the last row can scroll clear of the button: 52 + 28 + 8 = 88 when wide, 56
    // + 20 + 8 = 84 when narrow. isHidden() is used because isVisible() would also be false while
    // the page itself is not yet shown.
    list->setContentsMargins(0, 0, 0, button->isHidden() ? 0 : button->height() + edge + 8);
}

// Adds rows until they reach past the wanted depth or the cards run out. Calling it again after
// scrolling continues where it stopped. next() has to advance whatever more() reports, or the loop
// would not end. The rows' parent must lie inside content.
void RecruitUi::fillCardRows(QWidget *content, QScrollArea *scroll, QVBoxLayout *rows, int perRow,
                             const std::function<bool()> &more, const std::function<QWidget *()> &next,
                             const QString &rowName, Qt::Alignment cardAlignment)
{
    QWidget *rowsHost = rows->parentWidget();
    // One viewport height beyond what is visible: scrolled to 500 with a height of 600, rows are
    // built down to 1700. The minimum of 1 covers a viewport that has no height yet.
    const int wanted = scroll->verticalScrollBar()->value() + 2 * std::max(scroll->viewport()->height(), 1);
    while (more()) {
        // Brings pending layout changes up to date, as the position measured next would otherwise
        // be stale.
        content->layout()->activate();
        if (rows->count() > 0 && rowsHost->mapTo(content, QPoint(0, rowsHost->height())).y() > wanted)
            break;
        // more() is asked again for each cell because the cards can run out within a row. Seven
        // cards at three per row leave one card and two empty cells in the last.
        rows->addWidget(cardRow(perRow, [&](int) { return more() ? next() : nullptr; }, rowName, cardAlignment));
        // Lets the host grow with the new row, so the next check measures the real height.
        rowsHost->adjustSize();
    }
}

QWidget *RecruitUi::cardRow(int perRow, const std::function<QWidget *(int)> &card, const QString &rowName,
                            Qt::Alignment cardAlignment)
{
    auto *row = new QWidget;
    if (!rowName.isEmpty())
        row->setObjectName(rowName);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(16);
    for (int i = 0; i < perRow; ++i) {
        // A null card gets an empty widget of the same stretch, so cards in a part-filled row stay
        // as wide as those above.
        if (QWidget *made = card(i))
            line->addWidget(made, 1, cardAlignment);
        else
            line->addWidget(new QWidget, 1);
    }
    return row;
}

// The reference points into the static list and stays valid; an unknown id gets the first
// template.
const RecruitCoverTemplate &recruitTemplateOf(const QString &id)
{
    const QList<RecruitCoverTemplate> &templates = RecruitUi::coverTemplates();
    for (const RecruitCoverTemplate &candidate : templates)
        if (candidate.id == id)
            return candidate;
    return templates.first();
}

QString recruitPriceText(const RecruitActivity &activity)
{
    switch (activity.priceType) {
    case 1: {
        const double price = activity.activityPrice.value_or(0);
        // Whole amounts drop the decimals: 99 becomes "¥99" and 99.5 becomes "¥99.50". A missing
        // price is treated as 0.
        const bool whole = price == std::trunc(price);
        return QStringLiteral("¥") + QString::number(price, 'f', whole ? 0 : 2);
    }
    case 2:
        return activity.priceNote.isEmpty() ? QStringLiteral("到店咨询") : activity.priceNote;
    default:
        return QStringLiteral("免费");
    }
}

// Gives year-month-day with two-digit padding, so month 3 is written "03". An absent or invalid
// date gives an empty string, even when the time is wanted.
QString recruitDateText(const std::optional<QDateTime> &date, bool withTime)
{
    if (!date || !date->isValid())
        return {};
    const QDate day = date->date();
    QString text = QString::number(day.year()) + u'-' + QStringLiteral("%1").arg(day.month(), 2, 10, QLatin1Char('0'))
                   + u'-' + QStringLiteral("%1").arg(day.day(), 2, 10, QLatin1Char('0'));
    if (withTime)
        text += u' ' + date->time().toString(QStringLiteral("HH:mm"));
    return text;
}

bool recruitIsWideWidth(qreal logicalWidth)
{
    return logicalWidth >= RecruitUi::wideLayoutWidth;
}

bool recruitUseWideLayout(const QWidget *context)
{
    // Measures the whole window and not the widget, so a narrow panel in a wide window still
    // counts as wide. A null context counts as narrow.
    return context && recruitIsWideWidth(context->window()->width());
}

int recruitModalHeightLimit(int windowHeight, int desktopMaxHeight)
{
    // The desktop maximum is applied last and wins over the minimum. With a maximum of 640, a
    // window 800 high gives 736 and then 640; one 340 high gives 276, raised to 320.
    return std::min(std::max(windowHeight - 2 * recruitModalEdge, recruitModalMinHeight), desktopMaxHeight);
}

// Builds the sheet during the call itself and returns the task that delivers its result. The
// context must not be null, since its window is used directly. The layout is chosen once here and
// does not follow later resizing.
QCoro::Task<std::optional<QVariant>> showRecruitAdaptiveModal(
    QWidget *context, std::function<QWidget *(ModalSheet *sheet)> builder, RecruitModalOptions options)
{
    const bool wide = recruitUseWideLayout(context);
    QWidget *window = context->window();
    auto *frame = new RecruitModalFrame(wide, options);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    // Created before the content, so the builder can be given the sheet it belongs to.
    auto *sheet = new ModalSheet(context, frame);
    QWidget *content = builder(sheet);
    layout->addWidget(content);
    if (wide) {
        const int limit = recruitModalHeightLimit(window->height(), options.desktopMaxHeight);
        frame->setFixedWidth(options.desktopWidth);
        // Expanding fixes the height at the limit; otherwise the frame follows its content and the
        // limit is only an upper bound.
        if (options.desktopExpand)
            frame->setFixedHeight(limit);
        else
            frame->setMaximumHeight(limit);
    } else {
        sheet->setPlacement(ModalSheet::Placement::bottom);
        frame->setMaximumHeight(window->height());
    }
    // The sheet was created around an empty frame, so it is fitted again now that content and size
    // limits are in place.
    sheet->refit();
    if (options.guardsTypedInput)
        sheet->guardTypedInput();
    return sheet->result();
}
