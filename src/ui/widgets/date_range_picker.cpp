/*
 * Draws a grid of days or months and writes the user's picks straight into a controller held by
 * reference. m_page, kept at the first day of the shown month or year, decides the grid: dateAt
 * turns a cell index into a date, indexOf turns it back and cellRect places it, for painting and
 * for mouse hits alike. Mouse and keyboard picks both end in pick, which edits the controller and
 * emits picked. The keyboard cursor is separate from both the page and the picked dates.
 */
#include "ui/widgets/date_range_picker.h"

#include "core/l10n/app_localizations.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/date_range_picker_controller.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int datePickerHeaderHeight = 40;
constexpr int datePickerWeekdayHeight = 28;
constexpr int datePickerDayCell = 40;
constexpr int datePickerMonthCell = 56;

// The texts' language, so the grid speaks as the rest of the screen does.
QLocale datePickerLocale()
{
    return QLocale(L()->localeName());
}

// Reduces a date to the first day of its page, so pages can be compared directly: 17 May 2024
// gives 1 May 2024, or 1 January 2024 in month mode.
QDate datePickerPageOf(DateRangePicker::Mode mode, const QDate &date)
{
    return mode == DateRangePicker::Mode::month ? QDate(date.year(), 1, 1) : QDate(date.year(), date.month(), 1);
}
} // namespace

// The controller is not copied, so it must outlive the widget.
DateRangePicker::DateRangePicker(Mode mode, DateRangePickerController &controller, const QDate &today,
                                 QWidget *parent)
    : QWidget(parent)
    , m_mode(mode)
    , m_controller(controller)
    , m_today(today)
{
    setObjectName(QStringLiteral("dateRangePicker"));
    setFocusPolicy(Qt::StrongFocus);
    // The page comes from displayDate when that is valid, else from the date already picked, else
    // from today.
    QDate shown = controller.displayDate;
    if (!shown.isValid())
        shown = mode == Mode::range ? controller.rangeStart.value_or(today) : controller.selectedDate.value_or(today);
    m_page = datePickerPageOf(mode, shown);
    // In month mode the cursor has to be the first of a month: dateAt yields such dates, and
    // paintEvent looks for the cursor by equality.
    m_cursor = mode == Mode::month ? QDate(shown.year(), shown.month(), 1) : shown;

    m_previous = new QPushButton(QStringLiteral("‹"), this);
    m_previous->setObjectName(QStringLiteral("datePickerPrevious"));
    m_next = new QPushButton(QStringLiteral("›"), this);
    m_next->setObjectName(QStringLiteral("datePickerNext"));
    for (QPushButton *button : {m_previous, m_next}) {
        AppTheme::setLook(button, Look::textButton);
        AppTypography::setRole(button, TextRole::sheetTitle);
        button->setFixedSize(datePickerHeaderHeight, datePickerHeaderHeight);
        // Tab reaches the buttons, but a click on one leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::TabFocus);
    }
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("datePickerTitle"));
    AppTypography::setRole(m_title, TextRole::bodyStrong);
    m_title->setAlignment(Qt::AlignCenter);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(m_previous);
    header->addWidget(m_title, 1);
    header->addWidget(m_next);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 8);
    layout->addLayout(header);
    // Keeps the space below the header free for the grid, which paintEvent draws without child
    // widgets.
    layout->addStretch(1);
    connect(m_previous, &QPushButton::clicked, this, &DateRangePicker::showPrevious);
    connect(m_next, &QPushButton::clicked, this, &DateRangePicker::showNext);
    updateTitle();
}

// The fixed numbers repeat the layout's margins of 8, 4, 8 and 8. A day grid asks for 16 + 7 * 40
// = 296 by 72 + 6 * 40 + 8 = 320.
QSize DateRangePicker::sizeHint() const
{
    const int cell = m_mode == Mode::month ? datePickerMonthCell : datePickerDayCell;
    const int top = 4 + datePickerHeaderHeight + (m_mode == Mode::month ? 8 : datePickerWeekdayHeight);
    return {16 + columns() * cell, top + rows() * cell + 8};
}

int DateRangePicker::columns() const
{
    return m_mode == Mode::month ? 3 : 7;
}

int DateRangePicker::rows() const
{
    return m_mode == Mode::month ? 4 : 6;
}

// The top is worked out as in sizeHint, so the two must change together. The rest follows the real
// size of the widget, so the cells grow with it.
QRect DateRangePicker::gridRect() const
{
    const int top = 4 + datePickerHeaderHeight + (m_mode == Mode::month ? 8 : datePickerWeekdayHeight);
    return QRect(8, top, width() - 16, height() - top - 8);
}

// dayOfWeek runs from 1 for Monday to 7 for Sunday, so % 7 gives the days since Sunday. 1 May 2024
// is a Wednesday (3): the grid opens on 28 April, and index 3 is 1 May.
QDate DateRangePicker::dateAt(int index) const
{
    if (m_mode == Mode::month)
        return QDate(m_page.year(), index + 1, 1);
    // Weeks start on Sunday: the grid opens on the Sunday on or before the 1st.
    const QDate first = m_page.addDays(-(m_page.dayOfWeek() % 7));
    return first.addDays(index);
}

// The inverse of dateAt, or -1 for a date not on the page. In month mode any day of the shown year
// gives its month's cell.
int DateRangePicker::indexOf(const QDate &date) const
{
    if (m_mode == Mode::month)
        return date.year() == m_page.year() ? date.month() - 1 : -1;
    const QDate first = m_page.addDays(-(m_page.dayOfWeek() % 7));
    const qint64 index = first.daysTo(date);
    // 42 is the six rows of seven days, and must stay equal to columns() * rows() outside month
    // mode.
    return index >= 0 && index < 42 ? int(index) : -1;
}

QRect DateRangePicker::cellRect(const QDate &date) const
{
    const int index = indexOf(date);
    if (index < 0)
        return {};
    const QRect grid = gridRect();
    // Whole-number division leaves a few pixels at the right and bottom outside every cell: a
    // 300-pixel grid gives seven cells of 42 and 6 pixels over.
    const int w = grid.width() / columns();
    const int h = grid.height() / rows();
    return QRect(grid.left() + (index % columns()) * w, grid.top() + (index / columns()) * h, w, h);
}

void DateRangePicker::showPrevious()
{
    // m_page is the first of a month, so stepping never has to shorten the day.
    m_page = m_mode == Mode::month ? m_page.addYears(-1) : m_page.addMonths(-1);
    // Stored so that a picker built later on the same controller opens on this page. The cursor
    // stays where it was.
    m_controller.displayDate = m_page;
    updateTitle();
    update();
}

void DateRangePicker::showNext()
{
    m_page = m_mode == Mode::month ? m_page.addYears(1) : m_page.addMonths(1);
    m_controller.displayDate = m_page;
    updateTitle();
    update();
}

void DateRangePicker::updateTitle()
{
    const QLocale locale = datePickerLocale();
    m_title->setText(m_mode == Mode::month ? locale.toString(m_page, QStringLiteral("yyyy"))
                                           : locale.toString(m_page, QStringLiteral("MMMM yyyy")));
    // Chinese and Japanese replace the text set above with a year-first one, such as 2024年5月.
    if (locale.language() == QLocale::Chinese || locale.language() == QLocale::Japanese)
        m_title->setText(m_mode == Mode::month ? QString::number(m_page.year()) + u'年'
                                               : QStringLiteral("%1年%2月").arg(m_page.year()).arg(m_page.month()));
}

void DateRangePicker::pick(const QDate &date)
{
    if (m_mode == Mode::range) {
        // A tap starts a new range when there is none or the last one is complete. Taps on the
        // 10th, 5th and 20th give a start on the 10th, then 5 to 10, then a new start on the 20th
        // with no end. Tapping the start again makes a range of one day.
        if (!m_controller.rangeStart || m_controller.rangeEnd) {
            m_controller.rangeStart = date;
            m_controller.rangeEnd.reset();
        } else if (date < *m_controller.rangeStart) {
            // The old start has to move to the end before it is overwritten.
            m_controller.rangeEnd = m_controller.rangeStart;
            m_controller.rangeStart = date;
        } else {
            m_controller.rangeEnd = date;
        }
    } else {
        m_controller.selectedDate = date;
    }
    m_cursor = date;
    // The page stored is m_page, not the page of date, so a tap outside the month must turn the
    // page before it gets here.
    m_controller.displayDate = m_page;
    update();
    Q_EMIT picked();
}

void DateRangePicker::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const int count = columns() * rows();
    // Each cell's rectangle is tried in turn, so a press on the weekday row or on the leftover
    // pixels picks nothing.
    for (int i = 0; i < count; ++i) {
        const QDate date = dateAt(i);
        if (cellRect(date).contains(event->position().toPoint())) {
            // A day of the next or previous month turns the page to it.
            if (m_mode != Mode::month && date.month() != m_page.month()) {
                // date was read before the page turns, so it stays the tapped day although the
                // grid under the pointer changes.
                m_page = datePickerPageOf(m_mode, date);
                updateTitle();
            }
            // With the cursor hidden, an Enter after the tap goes on to the base class and does
            // not pick again.
            m_cursorVisible = false;
            pick(date);
            return;
        }
    }
}

// The step is in days, or in months in month mode, so a row is columns() steps: 7 days or 3
// months. A step off the page turns it: Right on 31 May shows June. displayDate is left alone
// until pick.
void DateRangePicker::moveCursor(int step)
{
    m_cursor = m_mode == Mode::month ? m_cursor.addMonths(step) : m_cursor.addDays(step);
    const QDate page = datePickerPageOf(m_mode, m_cursor);
    if (page != m_page) {
        m_page = page;
        updateTitle();
    }
    m_cursorVisible = true;
    update();
}

void DateRangePicker::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        return moveCursor(-1);
    case Qt::Key_Right:
        return moveCursor(1);
    case Qt::Key_Up:
        return moveCursor(-columns());
    case Qt::Key_Down:
        return moveCursor(columns());
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter picks only when the keyboard moved the cursor; otherwise it confirms the dialog.
        if (event->key() != Qt::Key_Space && !m_cursorVisible)
            break;
        pick(m_cursor);
        return;
    default:
        break;
    }
    // The base class ignores the key, which lets it travel on to the parent widget.
    QWidget::keyPressEvent(event);
}

// Focus that comes by a click leaves the cursor hidden; only Tab and Backtab show it at once.
void DateRangePicker::focusInEvent(QFocusEvent *event)
{
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        m_cursorVisible = true;
    update();
    QWidget::focusInEvent(event);
}

void DateRangePicker::focusOutEvent(QFocusEvent *event)
{
    m_cursorVisible = false;
    update();
    QWidget::focusOutEvent(event);
}

void DateRangePicker::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::of(this);
    const bool dark = &c == &AppThemeColors::dark();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QLocale locale = datePickerLocale();
    const QRect grid = gridRect();
    if (m_mode != Mode::month) {
        p.setFont(AppTypography::font(TextRole::tiny));
        p.setPen(c.textSub);
        const int w = grid.width() / 7;
        for (int i = 0; i < 7; ++i) {
            // QLocale numbers Monday 1 and Sunday 7, so the first column asks for day 7.
            const int weekday = i == 0 ? 7 : i;
            const QRect cell(grid.left() + i * w, grid.top() - datePickerWeekdayHeight, w, datePickerWeekdayHeight);
            p.drawText(cell, Qt::AlignCenter, locale.dayName(weekday, QLocale::NarrowFormat));
        }
    }
    const std::optional<QDate> start = m_controller.rangeStart;
    const std::optional<QDate> end = m_controller.rangeEnd;
    QColor between = c.primary;
    between.setAlphaF(0.18);
    const int count = columns() * rows();
    for (int i = 0; i < count; ++i) {
        const QDate date = dateAt(i);
        const QRectF cell = cellRect(date);
        const QRectF mark = cell.adjusted(3, 3, -3, -3);
        bool chosen = false;
        if (m_mode == Mode::range) {
            chosen = (start && date == *start) || (end && date == *end);
            // The band has no side inset, so neighbouring days join into one strip. A range of one
            // day has no band at all, only the mark.
            if (start && end && date > *start && date < *end)
                p.fillRect(cell.adjusted(0, 3, 0, -3), between);
            else if (start && end && *start != *end && (date == *start || date == *end)) {
                // The band reaches from each end towards the other.
                const QRectF half = date == *start ? cell.adjusted(cell.width() / 2, 3, 0, -3)
                                                   : cell.adjusted(0, 3, -cell.width() / 2, -3);
                p.fillRect(half, between);
            }
        } else {
            const std::optional<QDate> selected = m_controller.selectedDate;
            chosen = selected && (m_mode == Mode::month ? selected->year() == date.year() && selected->month() == date.month()
                                                        : *selected == date);
        }
        const bool isToday = m_mode == Mode::month
            ? date.year() == m_today.year() && date.month() == m_today.month()
            : date == m_today;
        // Half the height turns a square day mark into a circle; months get a rounded rectangle.
        const qreal radius = m_mode == Mode::month ? 10 : mark.height() / 2;
        if (chosen) {
            p.setPen(Qt::NoPen);
            p.setBrush(c.primary);
            p.drawRoundedRect(mark, radius, radius);
        } else if (isToday) {
            p.setPen(QPen(c.primary, 1));
            p.setBrush(Qt::NoBrush);
            // The half-pixel inset puts the one-pixel line on pixel centres, which keeps it sharp
            // under antialiasing.
            p.drawRoundedRect(mark.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        }
        if (m_cursorVisible && hasFocus() && date == m_cursor) {
            p.setPen(QPen(AppTheme::focusRing(dark), 2));
            p.setBrush(Qt::NoBrush);
            // One pixel further out, the 2-pixel pen lies just outside the mark, so the ring shows
            // round a filled day too.
            p.drawRoundedRect(mark.adjusted(-1, -1, 1, 1), radius, radius);
        }
        const bool outside = m_mode != Mode::month && date.month() != m_page.month();
        // chosen is tested before outside, since a picked day of a neighbouring month is drawn on
        // the filled mark as well.
        QColor ink = chosen ? AppTheme::onPrimary(dark) : outside ? c.textMute : c.textPrimary;
        p.setPen(ink);
        p.setFont(AppTypography::font(chosen || isToday ? TextRole::labelStrong : TextRole::bodySmall));
        const QString text = m_mode == Mode::month ? locale.monthName(date.month(), QLocale::ShortFormat)
                                                   : QString::number(date.day());
        p.drawText(cell, Qt::AlignCenter, text);
    }
}
