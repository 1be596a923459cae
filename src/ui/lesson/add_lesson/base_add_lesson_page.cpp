/*
 * Builds the sections shared by the tabs as rows and cards and keeps them in step with the tab's
 * state. A builder creates its widgets, stores the pointers that refresh() later fills and
 * connects the taps; a section that was not built stays null and refresh() skips it. A tap goes
 * through a picker or straight to the state, the state writes the form and emits changed(), and
 * refresh() then reads the values back into the rows. The constructor does not call refresh(), so
 * no values are shown until the first changed() or a direct call.
 */
#include "ui/lesson/add_lesson/base_add_lesson_page.h"

#include "core/l10n/app_localizations.h"
#include "core/util/lesson_hour_format.h"
#include "core/util/date_time_util.h"
#include "ui/lesson/add_lesson/lesson_color_value.h"
#include "ui/lesson/add_lesson/lesson_form_pickers.h"
#include "ui/lesson/add_lesson/lesson_form_row.h"
#include "ui/lesson/add_lesson/base_add_lesson_page_state.h"
#include "ui/lesson/add_lesson/reminder_sheet.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/svg_icon.h"
#include "ui/widgets/toggle_switch.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

namespace {
constexpr int lessonFormTabColumnWidth = 640;

// Makes a 32-pixel square button with a 16-pixel icon. The ink is drawn into the pixmap when the
// button is made, so it has to be picked here: the on-primary colour over the filled look, the
// normal text colour otherwise. The label is only the accessible name, since the button shows no
// text.
QPushButton *lessonFormTabStepButton(const QString &name, const QString &icon, const QString &label, bool filled,
                        QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setAccessibleName(label);
    button->setFixedSize(32, 32);
    button->setCursor(Qt::PointingHandCursor);
    if (filled)
        AppTheme::setLook(button, Look::primaryButton);
    const AppThemeColors &c = AppThemeColors::current();
    const QColor ink = filled ? AppTheme::onPrimary(AppTheme::isDark()) : c.textPrimary;
    button->setIcon(QIcon(SvgIcon::pixmap(LessonFormRow::iconPath(icon), QSize(16, 16),
                                          button->devicePixelRatioF(), ink)));
    button->setIconSize(QSize(16, 16));
    return button;
}
} // namespace

BaseAddLessonPage::BaseAddLessonPage(BaseAddLessonPageState *state, const QString &objectName,
                                     QWidget *parent)
    : QScrollArea(parent)
    , m_logic(state)
    , m_column(nullptr)
{
    // The state is now destroyed with the page. The pickers rely on this: they watch only the host
    // widget, so a page that is still alive must mean a state that is still alive.
    m_logic->setParent(this);
    setObjectName(objectName);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    AppTheme::setLook(this, Look::clearScroll);
    // Every row is a stop of its own and is scrolled to when reached; the area, drawn without
    // a frame, would be a stop that shows nothing.
    setFocusPolicy(Qt::NoFocus);
    auto *content = new QWidget;
    content->setObjectName(objectName + QStringLiteral("Content"));
    m_column = ScrollColumn::column(content, lessonFormTabColumnWidth, {16, 16, 16, 16}, 14);
    setWidget(content);
    connect(m_logic, &BaseAddLessonPageState::changed, this, &BaseAddLessonPage::refresh);
}

LessonFormCard *BaseAddLessonPage::buildCard(const QList<QWidget *> &rows, const QString &objectName)
{
    return new LessonFormCard(rows, objectName);
}

// Sets m_date, so it is meant to run once per page: a second call would leave the first row
// connected but no longer refreshed. The other row builders work the same way.
LessonFormRow *BaseAddLessonPage::dateRow()
{
    m_date = new LessonFormRow({QStringLiteral("lessonDateRow"), QStringLiteral("calendar"),
                                L()->lessonDateLabel()});
    connect(m_date, &LessonFormRow::clicked, this, [this] { openPicker(&LessonFormPickers::pickDate); });
    return m_date;
}

LessonFormRow *BaseAddLessonPage::timeRow()
{
    m_time = new LessonFormRow({QStringLiteral("lessonTimeRow"), QStringLiteral("clock"),
                                L()->addLessonStartTime()});
    connect(m_time, &LessonFormRow::clicked, this, [this] { openPicker(&LessonFormPickers::pickTime); });
    return m_time;
}

LessonFormRow *BaseAddLessonPage::durationRow()
{
    LessonFormRow::Config config{QStringLiteral("lessonDurationRow"), QStringLiteral("hourglass"),
                                 L()->lessonCourseDurationLabel()};
    // Marked as its card's last row, so the tab has to put it at the end.
    config.last = true;
    m_duration = new LessonFormRow(config);
    connect(m_duration, &LessonFormRow::clicked, this, [this] { openPicker(&LessonFormPickers::pickDuration); });
    return m_duration;
}

LessonFormRow *BaseAddLessonPage::colorRow(bool last)
{
    LessonFormRow::Config config{QStringLiteral("lessonColorRow"), QStringLiteral("palette"),
                                 L()->lessonColorLabel()};
    config.last = last;
    m_color = new LessonFormRow(config);
    m_colorValue = new LessonColorValue;
    m_color->setTrailing(m_colorValue);
    connect(m_color, &LessonFormRow::clicked, this, [this] { openPicker(&LessonFormPickers::pickColor); });
    return m_color;
}

// The row itself does not react to taps, only its two buttons do. They pass a direction to the
// state, which applies the half-hour step and the bounds, so at a bound a press leaves the text as
// it is.
LessonFormRow *BaseAddLessonPage::hoursRow()
{
    LessonFormRow::Config config{QStringLiteral("lessonHoursRow"), QStringLiteral("coins"),
                                 L()->lessonHoursToDeductLabel()};
    config.last = true;
    config.chevron = false;
    config.tappable = false;
    auto *row = new LessonFormRow(config);
    auto *stepper = new QWidget;
    auto *line = new QHBoxLayout(stepper);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    QPushButton *minus = lessonFormTabStepButton(QStringLiteral("lessonHourMinus"), QStringLiteral("minus"),
                                    QStringLiteral("-0.5"), false, stepper);
    QPushButton *plus = lessonFormTabStepButton(QStringLiteral("lessonHourPlus"), QStringLiteral("plus"),
                                   QStringLiteral("+0.5"), true, stepper);
    m_hours = new QLabel(stepper);
    m_hours->setObjectName(QStringLiteral("lessonHourValue"));
    m_hours->setAlignment(Qt::AlignCenter);
    m_hours->setMinimumWidth(64);
    AppTypography::setRole(m_hours, TextRole::bodyMedium, TextTone::primary);
    line->addWidget(minus);
    line->addWidget(m_hours);
    line->addWidget(plus);
    row->setTrailing(stepper);
    connect(minus, &QPushButton::clicked, this, [this] {
        unfocusTitle();
        m_logic->stepLessonHour(false);
    });
    connect(plus, &QPushButton::clicked, this, [this] {
        unfocusTitle();
        m_logic->stepLessonHour(true);
    });
    return row;
}

// A change has one path: a tap on the row only toggles the switch, and the switch's toggled signal
// then writes the state. The three detail rows are built from one table and exist all the time;
// refresh() shows them only while the repeat is on.
QWidget *BaseAddLessonPage::repeatCard()
{
    const auto t = L();
    LessonFormRow::Config config{QStringLiteral("lessonRepeatRow"), QStringLiteral("repeat"),
                                 t->lessonRepeatToggleOff()};
    config.chevron = false;
    m_repeat = new LessonFormRow(config);
    m_repeatSwitch = new ToggleSwitch;
    m_repeatSwitch->setObjectName(QStringLiteral("lessonRepeatSwitch"));
    m_repeatSwitch->setAccessibleName(t->lessonRepeatToggleOn());
    m_repeat->setTrailing(m_repeatSwitch);
    connect(m_repeatSwitch, &ToggleSwitch::toggled, this, [this](bool on) {
        unfocusTitle();
        // Avoids writing the state, and refreshing again, when the switch already agrees with it.
        if (on != m_logic->isRepeat())
            m_logic->setRepeat(on);
    });
    connect(m_repeat, &LessonFormRow::clicked, m_repeatSwitch, &ToggleSwitch::toggle);

    // The order of this table is tied to refresh(), which fills the rows by index with the rule,
    // end and interval texts.
    const struct {
        const char *name;
        const char *icon;
        QString label;
        Picker open;
    } details[] = {
        {"lessonRuleRow", "calendar", t->lessonRepeatRuleLabel(), &LessonFormPickers::pickRule},
        {"lessonEndRow", "calendar", t->recEndDateLabel(), &LessonFormPickers::editEnd},
        {"lessonIntervalRow", "hourglass", t->recIntervalLabel(), &LessonFormPickers::editInterval},
    };
    QList<QWidget *> rows{m_repeat};
    m_repeatDetails.clear();
    for (const auto &detail : details) {
        LessonFormRow::Config rowConfig{QLatin1String(detail.name), QLatin1String(detail.icon),
                                        detail.label};
        // The toggle row is already in the list, so its size is 1, 2 and 3 as the detail rows are
        // made, and only the third, the interval row, is marked last.
        rowConfig.last = rows.size() == 3;
        auto *row = new LessonFormRow(rowConfig);
        const auto open = detail.open;
        connect(row, &LessonFormRow::clicked, this, [this, open] { openPicker(open); });
        m_repeatDetails << row;
        rows << row;
    }
    return buildCard(rows, QStringLiteral("lessonRepeatCard"));
}

QWidget *BaseAddLessonPage::reminderCard()
{
    LessonFormRow::Config config{QStringLiteral("lessonReminderRow"), QStringLiteral("bell"),
                                 L()->lessonReminderLabel()};
    config.last = true;
    m_reminder = new LessonFormRow(config);
    connect(m_reminder, &LessonFormRow::clicked, this, [this] { selectReminder(); });
    auto *box = new QWidget;
    auto *stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->addWidget(buildCard({m_reminder}, QStringLiteral("lessonReminderCard")));
    m_reminderHint = new QLabel(L()->lessonReminderBoundOnlyHint(), box);
    m_reminderHint->setObjectName(QStringLiteral("lessonReminderHint"));
    m_reminderHint->setWordWrap(true);
    m_reminderHint->setContentsMargins(4, 0, 4, 0);
    AppTypography::setRole(m_reminderHint, TextRole::caption, TextTone::sub);
    // Kept in the layout while hidden, so the page does not jump.
    QSizePolicy keep = m_reminderHint->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_reminderHint->setSizePolicy(keep);
    stack->addWidget(m_reminderHint);
    return box;
}

// Starts the picker and drops the returned task; a QCoro task begins at once and runs on without
// being held. The picker can therefore outlast this call.
void BaseAddLessonPage::openPicker(Picker picker)
{
    unfocusTitle();
    picker(this, m_logic);
}

void BaseAddLessonPage::refresh()
{
    const auto t = L();
    const LessonForm &form = m_logic->form();
    if (m_date)
        m_date->setValue(DateTimeUtil::formatLessonDate(m_logic->startDate().startOfDay()));
    if (m_time)
        m_time->setValue(DateTimeUtil::formatLessonTime(QDateTime(QDate(2023, 1, 1), m_logic->startTime())));
    if (m_duration)
        m_duration->setValue(m_logic->durationBean().label);
    if (m_color)
        m_colorValue->setColor(form.color, m_logic->colorName());
    if (m_hours)
        m_hours->setText(LessonHourFormat::oneDecimal(form.lessonHour) + QLatin1Char(' ') + t->commonLessonHour());
    if (m_repeat) {
        const bool on = m_logic->isRepeat();
        m_repeat->setLabel(on ? t->lessonRepeatToggleOn() : t->lessonRepeatToggleOff());
        m_repeat->setSubtitle(on ? QString() : t->lessonRepeatHint());
        // While the repeat is off the details below are hidden, which leaves this row as the last
        // one seen.
        m_repeat->setLast(!on);
        // Without the blocker a changed switch would emit toggled() from here, and its handler
        // would take the keyboard from the title during a mere refresh.
        const QSignalBlocker quiet(m_repeatSwitch);
        m_repeatSwitch->setChecked(on);
        // Needs one text for each detail row, in the order repeatCard() made them, since at() has
        // no fallback for a missing index.
        const QStringList values{m_logic->ruleText(), m_logic->endText(), m_logic->intervalText()};
        for (int index = 0; index < m_repeatDetails.size(); ++index) {
            m_repeatDetails.at(index)->setValue(values.at(index));
            m_repeatDetails.at(index)->setVisible(on);
        }
    }
    if (m_reminder) {
        m_reminder->setValue(m_logic->reminderLabel());
        m_reminderHint->setVisible(form.reminderMinutes.has_value());
    }
}

// The sheet is awaited and the page may be closed in the meantime, so the QPointer is tested
// before m_logic is touched again.
QCoro::Task<void> BaseAddLessonPage::selectReminder()
{
    unfocusTitle();
    QPointer<BaseAddLessonPage> self(this);
    const std::optional<int> current = m_logic->reminderMinutes();
    const std::optional<int> picked = co_await ReminderSheet::pick(this, current);
    if (!self || !picked)
        co_return;
    // Two kinds of empty meet here. An empty result from the sheet means nothing was picked and
    // has already returned above, while noReminder is a real pick that must reach the state as an
    // absent value. A pick of 30 passes through as 30.
    const std::optional<int> minutes =
        *picked == ReminderSheet::noReminder ? std::nullopt : std::optional<int>(*picked);
    co_await m_logic->chooseReminder(minutes);
}
#include "moc_base_add_lesson_page.cpp"
