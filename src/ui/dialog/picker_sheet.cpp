/*
 * Builds the date, time and duration pickers and runs each one as a coroutine. Each function puts
 * a body into a PickerFrame, puts the frame into a ModalSheet, and suspends on the sheet's result.
 * Cancel dismisses the sheet and Done finishes it with a value. State that changes while the sheet
 * is open sits in shared pointers captured by the signal handlers, or in the duration logic
 * object. A dismissed sheet comes back as nullopt.
 */
#include "ui/dialog/picker_sheet.h"

#include "ui/dialog/duration_picker_body.h"
#include "ui/dialog/duration_picker_logic.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/dialog/picker_frame.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/wheel_picker.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolButton>

namespace {
constexpr int minuteInterval = 5;

// Two-digit labels from zero up to but not including count: count 24 and step 1 give "00" to "23".
// The step must be positive, or the loop would not end.
QStringList numbers(int count, int step)
{
    QStringList values;
    for (int value = 0; value < count; value += step)
        values << QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
    return values;
}

// Enter and Space on the focused day take it as a click does; the grid alone only moves.
class DayKeys : public QObject {
public:
    // The calendar is the parent, so the filter lives as long as the calendar it points to.
    explicit DayKeys(QCalendarWidget *calendar)
        : QObject(calendar)
        , m_calendar(calendar)
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool takes = key->key() == Qt::Key_Space || key->key() == Qt::Key_Return
                           || key->key() == Qt::Key_Enter;
        // Keypad Enter carries KeypadModifier, so that flag is masked out before the test. A key
        // held with Ctrl, Shift or Alt is passed on to the grid.
        if (!takes || (key->modifiers() & ~Qt::KeypadModifier))
            return false;
        // Sending the calendar's own clicked signal puts keyboard and mouse picks through the same
        // handler in showDatePickerSheet. Returning true afterwards keeps the grid from handling
        // the key as well.
        Q_EMIT m_calendar->clicked(m_calendar->selectedDate());
        return true;
    }

private:
    QCalendarWidget *m_calendar;
};

QCalendarWidget *makeCalendar(const QDate &selected, const QDate &first, const QDate &last)
{
    const AppThemeColors &colors = AppThemeColors::current();
    auto *calendar = new QCalendarWidget;
    calendar->setObjectName(QStringLiteral("datePickerCalendar"));
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    calendar->setGridVisible(false);
    // The range is set before the selected date, so the date is held to the caller's limits and
    // not to the calendar's defaults.
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(selected);
    calendar->setMinimumSize(360, 300);

    QTextCharFormat heading;
    heading.setForeground(colors.textMute);
    heading.setFontPointSize(9);
    calendar->setHeaderTextFormat(heading);
    QTextCharFormat day;
    day.setForeground(colors.textPrimary);
    // All seven weekdays get the same format, which replaces the red that QCalendarWidget gives
    // weekends by default.
    for (int weekday = Qt::Monday; weekday <= Qt::Sunday; ++weekday)
        calendar->setWeekdayTextFormat(Qt::DayOfWeek(weekday), day);
    QTextCharFormat today;
    today.setForeground(colors.primary);
    today.setFontWeight(QFont::DemiBold);
    // The format for a single date is laid over the weekday format, so today stands out. The date
    // is read once, when the calendar is built.
    calendar->setDateTextFormat(QDate::currentDate(), today);
    for (QToolButton *button : calendar->findChildren<QToolButton *>())
        AppTypography::setRole(button, TextRole::bodyStrong);
    // Our own chevrons in the text colour instead of the style's arrows.
    const auto chevron = [&colors](bool next) {
        // The pixmap is 40 by 40 real pixels with a ratio of 2, so the painter works in 20 by 20
        // units and the arrow points below fit that grid.
        QPixmap pixmap(QSize(20, 20) * 2);
        pixmap.setDevicePixelRatio(2);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colors.textPrimary, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPolygonF arrow = next ? QPolygonF{{8, 5}, {13, 10}, {8, 15}}
                                     : QPolygonF{{12, 5}, {7, 10}, {12, 15}};
        painter.drawPolyline(arrow);
        return QIcon(pixmap);
    };
    // These object names belong to Qt's own inner widgets. Each lookup is checked, so if a name is
    // not found that piece simply keeps its default look or keys.
    if (auto *previous = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_prevmonth")))
        previous->setIcon(chevron(false));
    if (auto *next = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_nextmonth")))
        next->setIcon(chevron(true));
    // The filter goes on the inner table because that is the widget that receives the key presses,
    // not the calendar around it.
    if (auto *grid = calendar->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview")))
        grid->installEventFilter(new DayKeys(calendar));
    return calendar;
}

// T has to be the type that was passed to finish(), because QVariant::value gives a
// default-constructed T when it cannot convert.
template <class T>
QCoro::Task<std::optional<T>> awaitSheet(ModalSheet *sheet)
{
    const std::optional<QVariant> value = co_await sheet->result();
    if (!value)
        co_return std::nullopt;
    co_return value->value<T>();
}
} // namespace

namespace PickerSheet {

// The arguments are taken by value so that the coroutine holds its own copies while it is
// suspended. Only the date parts of firstDate and lastDate count.
QCoro::Task<std::optional<QDateTime>> showDatePickerSheet(QWidget *context, QDateTime initialDate,
                                                          QString title, QDateTime firstDate,
                                                          QDateTime lastDate)
{
    auto *calendar = makeCalendar(initialDate.date(), firstDate.date(), lastDate.date());
    auto *body = new QWidget;
    auto *layout = new QHBoxLayout(body);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addWidget(calendar);
    auto *frame = new PickerFrame(title, body, 420);
    auto *sheet = new ModalSheet(context, frame);

    // Stays empty until a day is clicked or taken by key; moving the selection with the arrow keys
    // does not fill it. With an initial value of 5 March 14:30, clicking 8 March gives 8 March
    // 00:00, and clicking 5 March itself gives 5 March 00:00.
    auto picked = std::make_shared<std::optional<QDate>>();
    QObject::connect(calendar, &QCalendarWidget::clicked, calendar,
                     [picked](const QDate &date) { *picked = date; });
    QObject::connect(frame, &PickerFrame::cancelled, sheet, &ModalSheet::dismiss);
    QObject::connect(frame, &PickerFrame::confirmed, sheet, [sheet, picked, initialDate] {
        // Without a pick the initial value comes back unchanged, time of day included.
        sheet->finish(*picked ? QDateTime(**picked, QTime(0, 0)) : initialDate);
    });
    co_return co_await awaitSheet<QDateTime>(sheet);
}

QCoro::Task<std::optional<QTime>> showTimePickerSheet(QWidget *context, QTime initialTime,
                                                      QString title)
{
    auto *hours = new WheelPicker(numbers(24, 1));
    hours->setObjectName(QStringLiteral("hourWheel"));
    // The hour labels start at 0 and rise by 1, so the wheel index is the hour itself.
    hours->setCurrentIndex(initialTime.hour());
    // The wheel turns in steps; a minute between them is on it too, so what shows is what Done
    // keeps.
    QList<int> minuteValues;
    for (int minute = 0; minute < 60; minute += minuteInterval)
        minuteValues << minute;
    // The extra minute is inserted in sorted order. For 37, 37 / 5 + 1 = 8 places it between 35 at
    // index 7 and 40; for 58 the index is 12, which appends it after 55.
    if (initialTime.minute() % minuteInterval != 0)
        minuteValues.insert(initialTime.minute() / minuteInterval + 1, initialTime.minute());
    QStringList minuteLabels;
    for (int minute : std::as_const(minuteValues))
        minuteLabels << QStringLiteral("%1").arg(minute, 2, 10, QLatin1Char('0'));
    auto *minutes = new WheelPicker(minuteLabels);
    minutes->setObjectName(QStringLiteral("minuteWheel"));
    // The index is looked up because an inserted minute shifts those after it, so minute / 5 would
    // not do.
    minutes->setCurrentIndex(int(minuteValues.indexOf(initialTime.minute())));

    auto *body = new QWidget;
    auto *layout = new QHBoxLayout(body);
    layout->setContentsMargins(24, 8, 24, 8);
    auto *colon = new QLabel(QStringLiteral(":"), body);
    AppTypography::setRole(colon, TextRole::sheetTitle);
    layout->addWidget(hours, 1);
    layout->addWidget(colon);
    layout->addWidget(minutes, 1);
    auto *frame = new PickerFrame(title, body, 360);
    auto *sheet = new ModalSheet(context, frame);

    // Turning a wheel sets the time; Done without a turn keeps the initial minute as it was.
    auto selected = std::make_shared<QTime>(initialTime);
    // The handlers are connected after both wheels have their starting index, so that setup cannot
    // alter the time. Each handler replaces its own part and keeps the other; the rebuilt QTime
    // has no seconds, while an untouched one is returned exactly as given.
    QObject::connect(hours, &WheelPicker::turned, sheet, [selected](int hour) {
        *selected = QTime(hour, selected->minute());
    });
    // The wheel reports a position, which minuteValues turns back into a minute: with 37 inserted,
    // index 8 means 37 and index 9 means 40. The lambda keeps its own copy of the list.
    QObject::connect(minutes, &WheelPicker::turned, sheet, [selected, minuteValues](int index) {
        *selected = QTime(selected->hour(), minuteValues.value(index));
    });
    QObject::connect(frame, &PickerFrame::cancelled, sheet, &ModalSheet::dismiss);
    QObject::connect(frame, &PickerFrame::confirmed, sheet,
                     [sheet, selected] { sheet->finish(*selected); });
    co_return co_await awaitSheet<QTime>(sheet);
}

QCoro::Task<std::optional<DurationBean>> showDurationPickerSheet(QWidget *context,
                                                                 DurationBean current,
                                                                 QString title, int minMinute,
                                                                 int maxMinute)
{
    auto *logic = new DurationPickerLogic(current, minMinute, maxMinute);
    auto *body = new DurationPickerBody(logic);
    // The logic has to exist before the body that uses it, so it gets its parent afterwards and is
    // then deleted together with the body.
    logic->setParent(body);
    auto *frame = new PickerFrame(title, body, 440);
    auto *sheet = new ModalSheet(context, frame);
    auto result = std::make_shared<std::optional<DurationBean>>();
    QObject::connect(frame, &PickerFrame::cancelled, sheet, &ModalSheet::dismiss);
    // An empty result from confirm() leaves the sheet open, so the user can change the values and
    // press Done again.
    QObject::connect(frame, &PickerFrame::confirmed, sheet, [sheet, logic, result] {
        *result = logic->confirm();
        // The true only marks that the sheet was confirmed. The bean itself travels through
        // result, which the coroutine also holds, so it can be read after the sheet has closed.
        if (*result)
            sheet->finish(true);
    });
    const std::optional<QVariant> closed = co_await sheet->result();
    if (!closed)
        co_return std::nullopt;
    co_return *result;
}

} // namespace PickerSheet
