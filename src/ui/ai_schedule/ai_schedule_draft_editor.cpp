/*
 * Lets the user edit a draft's title, start, duration, lesson hour and reminder, and passes only
 * the changed fields on as JSON. m_draft stays untouched as the baseline to compare with; picked
 * values live in their own members and typed ones in the two line edits. Each pick method awaits a
 * sheet, stores the result and calls refreshRows() to show it. Saving runs validate(), then
 * changes(), then the submit callback with the controls disabled. The editor can be destroyed
 * during any of these waits, so each coroutine holds a QPointer to it and checks that before
 * touching a member again.
 */
#include "ui/ai_schedule/ai_schedule_draft_editor.h"

#include "core/app/constants.h"
#include "core/l10n/app_localizations.h"
#include "core/util/date_time_util.h"
#include "ui/ai_schedule/ai_schedule_card_parts.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/dialog/picker_sheet.h"
#include "ui/lesson/add_lesson/base_add_lesson_page_state.h"
#include "ui/lesson/add_lesson/reminder_sheet.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/focus_ring.h"
#include "ui/widgets/hover_button.h"
#include "ui/widgets/line_glyph.h"
#include "ui/widgets/sheet_parts.h"

#include <QApplication>
#include <QBoxLayout>
#include <QJsonValue>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {
// Shared by the tappable rows and the hand-built lesson hour row, so that all rows of the group
// are equally high.
constexpr int aiEditorRowHeight = 48;
constexpr int aiEditorHourFieldWidth = 96;

// A thin line between the rows of a group.
class AiEditorRule : public QWidget {
public:
    explicit AiEditorRule(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The temporary painter ends with this statement. The colour is looked up at each paint,
        // so a repaint is enough to follow a theme change.
        QPainter(this).fillRect(rect(), AppThemeColors::of(this).borderSoft);
    }
};

// The label starts hidden and empty; validate() fills and shows it. A hidden widget takes no room
// in the layout, so showing it changes the height the form needs.
QLabel *aiEditorError(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    AppTypography::setRole(label, TextRole::small, TextTone::danger);
    label->hide();
    return label;
}

// Two unset starts are the same, and one set against one unset is a change. Only the kind of zone
// is compared: two times with different fixed UTC offsets but the same instant count as equal.
bool aiEditorSameStart(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b)
{
    if (!a || !b)
        return a.has_value() == b.has_value();
    // The same instant in another kind of zone counts as a change.
    return a->toMSecsSinceEpoch() == b->toMSecsSinceEpoch() && a->timeSpec() == b->timeSpec();
}

// Called before a picker opens, so that a text field doesn't keep the keyboard focus behind the
// sheet. focusWidget() is null when nothing in the application has focus.
void aiEditorDropFocus()
{
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
}
} // namespace

// One tappable row: its label at the left, the value at the right on one line and a chevron.
// The value is the button's text; an unset value shows muted as a placeholder.
class AiEditorSelectRow : public HoverButton {
public:
    AiEditorSelectRow(const QString &label, const QString &name, QWidget *parent)
        : HoverButton(parent)
        , m_label(label)
    {
        setObjectName(name);
        setFocusPolicy(Qt::StrongFocus);
        setFixedHeight(aiEditorRowHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // The label is only painted, so the accessible name must join it to the value; otherwise a
    // screen reader would get the value alone. update() is needed because setText() does nothing
    // for an equal text, even if the placeholder state has changed.
    void setValue(const QString &value, bool placeholder)
    {
        setText(value);
        setAccessibleName(m_label + u' ' + value);
        m_placeholder = placeholder;
        update();
    }
    bool isPlaceholder() const { return m_placeholder; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppThemeColors &c = AppThemeColors::of(this);
        const bool dark = c == AppThemeColors::dark();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset leaves room for the focus ring: a 2 pixel pen reaches 1 pixel past the
        // rectangle on each side and would be clipped at the widget's edge.
        const QRectF inner = QRectF(rect()).adjusted(2, 2, -2, -2);
        if (isEnabled() && (underMouse() || isDown())) {
            p.setPen(Qt::NoPen);
            p.setBrush(c.surface2);
            p.drawRoundedRect(inner, 8, 8);
        }
        if (FocusRing::shown(this)) {
            p.setPen(QPen(AppTheme::focusRing(dark), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(inner, 8, 8);
        }
        // The same font must be used for measuring and for drawing the label, because the value's
        // box starts where the measured label ends.
        const QFont labelFont = AppTypography::font(TextRole::captionStrong, font());
        p.setFont(labelFont);
        p.setPen(c.textMute);
        const int labelWidth = QFontMetrics(labelFont).horizontalAdvance(m_label);
        p.drawText(QRect(12, 0, labelWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);

        constexpr int chevron = 16;
        LineGlyph::paint(p, LineGlyph::Shape::chevronRight,
                         QRectF(width() - 12 - chevron, (height() - chevron) / 2.0, chevron, chevron),
                         c.textMute);
        const QFont valueFont = AppTypography::font(m_placeholder ? TextRole::caption : TextRole::captionStrong, font());
        p.setFont(valueFont);
        // The disabled colour wins over the placeholder colour, so all rows look alike while a
        // save runs.
        p.setPen(!isEnabled() ? AppTheme::disabledText(dark) : m_placeholder ? c.textMute : c.textPrimary);
        // What is left between label and chevron. With a row 400 wide and a label of 60, the box
        // starts at 88 and is 278 wide, so it ends at 366, 6 pixels before the chevron at 372. A
        // longer value is cut with an ellipsis rather than running into the label.
        const QRect valueBox(12 + labelWidth + 16, 0, width() - (12 + labelWidth + 16) - 12 - chevron - 6, height());
        p.drawText(valueBox, Qt::AlignVCenter | Qt::AlignRight,
                   QFontMetrics(valueFont).elidedText(text(), Qt::ElideRight, valueBox.width()));
    }

private:
    QString m_label;
    bool m_placeholder = false;
};

// The start values are read from m_draft because the parameter has been moved from. Members are
// initialised in the order of their declaration, so m_draft must be declared before those that
// read it. A draft without a reminder gets ReminderSheet::noReminder; the methods below take a
// negative m_reminderValue as none.
AiScheduleDraftEditor::AiScheduleDraftEditor(AiScheduleDraftV2 draft, Submit onSubmit,
                                             std::function<void()> onCancel, const Clock &clock,
                                             QWidget *parent)
    : DialogCard(QStringLiteral("ai-draft-editor"), 480, parent)
    , m_draft(std::move(draft))
    , m_onSubmit(std::move(onSubmit))
    , m_onCancel(std::move(onCancel))
    , m_clock(clock)
    , m_startTime(m_draft.startTime())
    , m_durationMinutes(m_draft.durationMinutes())
    , m_reminderValue(m_draft.reminderMinutes() ? int(*m_draft.reminderMinutes()) : ReminderSheet::noReminder)
{
    const auto t = L();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 10, 20, 20);
    column->setSpacing(12);
    column->addWidget(SheetParts::handle(this), 0, Qt::AlignHCenter);
    auto *heading = new QLabel(t->aiChatAdjustDraft(), this);
    heading->setObjectName(QStringLiteral("aiEditHeading"));
    AppTypography::setRole(heading, TextRole::alertTitle, TextTone::primary);
    column->addWidget(heading);

    auto *titleBox = new QWidget(this);
    auto *titleColumn = new QVBoxLayout(titleBox);
    titleColumn->setContentsMargins(12, 10, 12, 2);
    titleColumn->setSpacing(0);
    auto *titleLabel = new QLabel(t->aiFieldCourse(), titleBox);
    AppTypography::setRole(titleLabel, TextRole::captionStrong, TextTone::mute);
    m_title = new QLineEdit(m_draft.title(), titleBox);
    m_title->setObjectName(QStringLiteral("ai-edit-title"));
    m_title->setProperty("role", QStringLiteral("bare"));
    m_title->setPlaceholderText(t->aiMissingCourseTitle());
    // QLineEdit cuts text that is already longer than the limit, so a longer draft title is
    // shortened here.
    m_title->setMaxLength(titleLimit);
    AppTypography::setRole(m_title, TextRole::body, TextTone::primary);
    titleColumn->addWidget(titleLabel);
    titleColumn->addWidget(m_title);
    column->addWidget(group(titleBox));
    m_titleError = aiEditorError(QStringLiteral("aiEditTitleError"), this);
    column->addWidget(m_titleError);

    auto *rows = new QWidget(this);
    auto *rowColumn = new QVBoxLayout(rows);
    rowColumn->setContentsMargins(4, 2, 4, 2);
    rowColumn->setSpacing(0);
    m_dateRow = new AiEditorSelectRow(t->lessonDateLabel(), QStringLiteral("ai-edit-start-date"), rows);
    m_timeRow = new AiEditorSelectRow(t->lessonTimeLabel(), QStringLiteral("ai-edit-start-time"), rows);
    m_durationRow = new AiEditorSelectRow(t->aiFieldDuration(), QStringLiteral("ai-edit-duration"), rows);
    m_reminderRow = new AiEditorSelectRow(t->aiFieldReminder(), QStringLiteral("ai-edit-reminder"), rows);

    auto *hourRow = new QWidget(rows);
    hourRow->setFixedHeight(aiEditorRowHeight);
    auto *hourLine = new QHBoxLayout(hourRow);
    hourLine->setContentsMargins(12, 0, 12, 0);
    hourLine->setSpacing(6);
    // The same test as in the draft card, so both word the lesson hour for one student or per
    // student alike.
    const bool single = m_draft.members().size() <= 1 && m_draft.memberSlots().size() <= 1;
    auto *hourLabel = new QLabel(single ? t->aiFieldLessonHour() : t->aiFieldLessonHourPerStudent(), hourRow);
    hourLabel->setObjectName(QStringLiteral("aiEditLessonHourLabel"));
    AppTypography::setRole(hourLabel, TextRole::captionStrong, TextTone::mute);
    // An unset lesson hour becomes an empty text, which lets the placeholder show. The text is set
    // before the validator is, and a validator doesn't change existing text, so the final check is
    // left to validateLessonHour().
    m_lessonHour = new QLineEdit(m_draft.lessonHour().value_or(QString()), hourRow);
    m_lessonHour->setObjectName(QStringLiteral("ai-edit-lesson-hour"));
    m_lessonHour->setPlaceholderText(QStringLiteral("0.00"));
    m_lessonHour->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_lessonHour->setFixedWidth(aiEditorHourFieldWidth);
    m_lessonHour->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Digits, one point and two decimals at most; [0-9] keeps out the other scripts' digits.
    m_lessonHour->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]{0,2}")), m_lessonHour));
    AppTypography::setRole(m_lessonHour, TextRole::captionStrong, TextTone::primary);
    auto *unit = new QLabel(t->aiLessonHourUnit(), hourRow);
    AppTypography::setRole(unit, TextRole::caption, TextTone::sub);
    hourLine->addWidget(hourLabel);
    hourLine->addStretch(1);
    hourLine->addWidget(m_lessonHour);
    hourLine->addWidget(unit);

    rowColumn->addWidget(m_dateRow);
    rowColumn->addWidget(new AiEditorRule(rows));
    rowColumn->addWidget(m_timeRow);
    rowColumn->addWidget(new AiEditorRule(rows));
    rowColumn->addWidget(m_durationRow);
    rowColumn->addWidget(new AiEditorRule(rows));
    rowColumn->addWidget(hourRow);
    rowColumn->addWidget(new AiEditorRule(rows));
    rowColumn->addWidget(m_reminderRow);
    column->addWidget(group(rows));
    m_lessonHourError = aiEditorError(QStringLiteral("aiEditLessonHourError"), this);
    column->addWidget(m_lessonHourError);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_cancel = new QPushButton(t->actionCancel(), this);
    m_cancel->setObjectName(QStringLiteral("aiEditCancel"));
    m_cancel->setMinimumHeight(44);
    AppTypography::setRole(m_cancel, TextRole::bodyStrong);
    m_save = new AiBusyButton(t->commonSave(), this);
    m_save->setObjectName(QStringLiteral("ai-save-draft"));
    // setSubmitting() empties the button's text while it is busy; the fixed accessible name keeps
    // the button readable for a screen reader meanwhile.
    m_save->setAccessibleName(t->commonSave());
    m_save->setDefault(true);
    buttons->addWidget(m_cancel, 1);
    buttons->addWidget(m_save, 1);
    column->addSpacing(4);
    column->addLayout(buttons);

    // The handlers drop the returned task. A QCoro task starts at once and runs on without an
    // owner, so the pick still completes.
    connect(m_dateRow, &QAbstractButton::clicked, this, [this] { pickStartDate(); });
    connect(m_timeRow, &QAbstractButton::clicked, this, [this] { pickStartClock(); });
    connect(m_durationRow, &QAbstractButton::clicked, this, [this] { pickDuration(); });
    connect(m_reminderRow, &QAbstractButton::clicked, this, [this] { pickReminder(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_onCancel) {
            // The callback may destroy the editor and m_onCancel with it. The local copy keeps the
            // function object alive until the call has returned.
            const auto cancel = m_onCancel;
            cancel();
        }
    });
    connect(m_save, &QPushButton::clicked, this, [this] { submit(); });
    // The rows were created without a value, so this first call gives them their text.
    refreshRows();
}

// The editor is created without a parent and handed to the sheet, where validate() later looks for
// it as its direct parent. Nothing in the editor closes the sheet: cancel and save only run the
// callbacks.
ModalSheet *AiScheduleDraftEditor::open(QWidget *context, AiScheduleDraftV2 draft, Submit onSubmit,
                                        std::function<void()> onCancel, const Clock &clock)
{
    auto *editor = new AiScheduleDraftEditor(std::move(draft), std::move(onSubmit), std::move(onCancel), clock);
    return new ModalSheet(context, editor);
}

// Styles the given widget itself and returns the same pointer, so the call can stand inside
// addWidget(); no extra container is made.
QWidget *AiScheduleDraftEditor::group(QWidget *content)
{
    AppTheme::setLook(content, Look::insetCard);
    return content;
}

// Returns nullopt for a valid text and the message to show otherwise. The value must be above 0
// and at most 100: "0.00" has the right shape but is refused, "100" passes and "100.01" doesn't.
std::optional<QString> AiScheduleDraftEditor::validateLessonHour(const QString &text)
{
    // Stricter than the validator of the field, which has to let half-typed text through: "5." and
    // ".5" can be typed but fail here.
    static const QRegularExpression shape(QStringLiteral("^[0-9]+(?:\\.[0-9]{1,2})?$"));
    const QString trimmed = text.trimmed();
    if (shape.match(trimmed).hasMatch()) {
        const double value = trimmed.toDouble();
        if (value > 0 && value <= 100)
            return std::nullopt;
    }
    return L()->aiLessonHourValidation();
}

QString AiScheduleDraftEditor::reminderLabel(int minutes)
{
    const auto t = L();
    switch (minutes) {
    case 15: return t->reminder15min();
    case 30: return t->reminder30min();
    case 60: return t->reminder1hour();
    case 120: return t->reminder2hours();
    // The negative value for no reminder has no case of its own and gets its text here.
    default: return t->reminderOff();
    }
}

// An unset duration gives the picker's title, which the row shows as a placeholder. A length from
// the list uses the label of its entry; any other length gets a plain minutes text.
QString AiScheduleDraftEditor::durationLabel(std::optional<qint64> minutes)
{
    if (!minutes)
        return L()->lessonPickDurationTitle();
    for (const DurationBean &entry : Constants::durationList())
        if (entry.minutes == *minutes)
            return entry.label;
    return L()->durationMinutes(int(*minutes));
}

QTime AiScheduleDraftEditor::snappedTimeOfDay(const QDateTime &time)
{
    const QTime clock = time.time();
    // Rounds to the nearest five minutes. Minute 12 gives 14.5 / 5, cut to 2, so 10; minute 13
    // gives 15.5 / 5, cut to 3, so 15. From 58 on the result is 60, which QTime doesn't accept as
    // a minute, so the hour moves on instead: 23:58 becomes 0:00. Only a time of day is returned,
    // so no date changes.
    const int minute = int((clock.minute() + 2.5) / 5) * 5;
    if (minute >= 60)
        return QTime((clock.hour() + 1) % 24, 0);
    return QTime(clock.hour(), minute);
}

QDateTime AiScheduleDraftEditor::nowMinute() const
{
    const QDateTime now = m_clock.now();
    // Built from hour and minute only, so seconds and milliseconds are zero. The result is in
    // local time, the default of this constructor.
    return QDateTime(now.date(), QTime(now.time().hour(), now.time().minute()));
}

void AiScheduleDraftEditor::refreshRows()
{
    const auto t = L();
    // Date and time are two views of one value, so both rows are set or both are placeholders.
    // Picking either one on an empty start fills the other too.
    if (m_startTime) {
        m_dateRow->setValue(DateTimeUtil::formatLessonDateComma(*m_startTime), false);
        m_timeRow->setValue(DateTimeUtil::formatLessonTime2(*m_startTime), false);
    } else {
        m_dateRow->setValue(t->lessonPickDateTitle(), true);
        m_timeRow->setValue(t->lessonPickTimeTitle(), true);
    }
    m_durationRow->setValue(durationLabel(m_durationMinutes), !m_durationMinutes);
    m_reminderRow->setValue(reminderLabel(m_reminderValue), m_reminderValue < 0);
}

// Called in pairs by submit(). Besides disabling the controls it sets m_submitting, which the pick
// methods and submit() test themselves, so a call that doesn't come from a click is stopped as
// well.
void AiScheduleDraftEditor::setSubmitting(bool submitting)
{
    m_submitting = submitting;
    for (QWidget *control : std::initializer_list<QWidget *>{m_dateRow, m_timeRow, m_durationRow,
                                                             m_reminderRow, m_cancel, m_save})
        control->setEnabled(!submitting);
    m_save->setText(submitting ? QString() : L()->commonSave());
    m_save->setBusy(submitting);
}

// Both fields are checked before the result is formed, so two errors show together instead of one
// after the other.
bool AiScheduleDraftEditor::validate()
{
    const bool titleOk = !m_title->text().trimmed().isEmpty();
    m_titleError->setText(titleOk ? QString() : L()->aiCourseTitleRequired());
    m_titleError->setVisible(!titleOk);
    const std::optional<QString> hourError = validateLessonHour(m_lessonHour->text());
    m_lessonHourError->setText(hourError.value_or(QString()));
    m_lessonHourError->setVisible(hourError.has_value());
    // Showing or hiding an error changes the form's height, so the sheet has to fit itself again.
    // The cast gives null when the editor isn't placed directly in a ModalSheet, and then nothing
    // needs refitting.
    if (auto *sheet = qobject_cast<ModalSheet *>(parentWidget()))
        sheet->refit();
    return titleOk && !hourError;
}

// A key that is absent means the field is unchanged, and a null means it was cleared, so the
// receiver must keep the two apart. Call it after validation: the lesson hour is taken as a
// readable number.
QJsonObject AiScheduleDraftEditor::changes() const
{
    QJsonObject updates;
    const QString title = m_title->text().trimmed();
    // Both sides are trimmed, so extra spaces at the ends alone don't count as a change.
    if (title != m_draft.title().trimmed())
        updates.insert(u"title", title);
    // The start goes out as a string of milliseconds since the epoch, while the duration and the
    // reminder go out as numbers.
    if (!aiEditorSameStart(m_startTime, m_draft.startTime()))
        updates.insert(u"startTime", m_startTime ? QJsonValue(QString::number(m_startTime->toMSecsSinceEpoch()))
                                                 : QJsonValue(QJsonValue::Null));
    // Reading the optional needs a set duration. submit() makes sure of that before it calls this
    // method, and any other caller must do the same.
    if (m_durationMinutes != m_draft.durationMinutes())
        updates.insert(u"durationMinutes", *m_durationMinutes);
    const QString hours = m_lessonHour->text().trimmed();
    bool draftIsNumber = false;
    // Compared as numbers, so "1.5" in the draft and "1.50" in the field are no change. An unset
    // or unreadable draft value fails the conversion, and then the typed hour is sent in any case.
    const double draftHours = m_draft.lessonHour().value_or(QString()).trimmed().toDouble(&draftIsNumber);
    if (!draftIsNumber || hours.toDouble() != draftHours)
        updates.insert(u"lessonHour", hours);
    // Turns the negative marker back into nullopt, so it can be compared with the draft's
    // optional; otherwise having no reminder would look like a change each time.
    const std::optional<qint64> reminder = m_reminderValue < 0 ? std::nullopt : std::optional<qint64>(m_reminderValue);
    if (reminder != m_draft.reminderMinutes())
        updates.insert(u"reminderMinutes", reminder ? QJsonValue(*reminder) : QJsonValue(QJsonValue::Null));
    return updates;
}

QCoro::Task<void> AiScheduleDraftEditor::submit()
{
    // The flag stops a second save while the first is still waiting.
    if (m_submitting || !validate())
        co_return;
    // The same limits that pickDuration() gives its sheet, one minute to one day. Past this line
    // the duration is set, which changes() relies on.
    if (!m_durationMinutes || *m_durationMinutes < 1 || *m_durationMinutes > 1440)
        co_return;
    QJsonObject updates = changes();
    QPointer<AiScheduleDraftEditor> self(this);
    setSubmitting(true);
    // The exception is kept rather than passed on at once, so that the controls are enabled again
    // after a failure as well as after a success.
    std::exception_ptr failure;
    try {
        // The copy lives in the coroutine's own frame. It keeps the function object and its
        // captures alive across the wait even if the editor and m_onSubmit are destroyed
        // meanwhile.
        const Submit submitter = m_onSubmit;
        if (submitter)
            co_await submitter(std::move(updates));
    } catch (...) {
        failure = std::current_exception();
    }
    // The callback may have closed the sheet by now; with the editor gone, no member may be
    // touched.
    if (self)
        setSubmitting(false);
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> AiScheduleDraftEditor::pickStartDate()
{
    if (m_submitting)
        co_return;
    aiEditorDropFocus();
    QPointer<AiScheduleDraftEditor> self(this);
    // Without a start the sheet opens on the current day. This value only seeds the sheet;
    // m_startTime stays unset until something is picked.
    QDateTime initial = m_startTime.value_or(nowMinute());
    QString title = L()->lessonPickDateTitle();
    QDateTime first(QDate(2000, 1, 1), QTime(0, 0));
    QDateTime last(QDate(2100, 1, 1), QTime(0, 0));
    const std::optional<QDateTime> picked = co_await PickerSheet::showDatePickerSheet(
        this, std::move(initial), std::move(title), std::move(first), std::move(last));
    // Either the editor is gone or no date was chosen; in both cases the start stays as it was.
    if (!self || !picked)
        co_return;
    // Read anew, since initial was moved into the sheet. The clock is kept and only the day
    // replaced: a start at 14:20:35 becomes 14:20:00 on the picked day. With no start yet, the
    // current time is used.
    QDateTime next = m_startTime.value_or(nowMinute());
    next.setTime(QTime(next.time().hour(), next.time().minute()));
    next.setDate(picked->date());
    m_startTime = next;
    refreshRows();
}

QCoro::Task<void> AiScheduleDraftEditor::pickStartClock()
{
    if (m_submitting)
        co_return;
    aiEditorDropFocus();
    QPointer<AiScheduleDraftEditor> self(this);
    // Only the picker's opening position is snapped. A start at 14:03 opens at 14:05 but remains
    // 14:03 if the sheet is closed without a choice.
    const QTime initial = snappedTimeOfDay(m_startTime.value_or(nowMinute()));
    QString title = L()->lessonPickTimeTitle();
    const std::optional<QTime> picked = co_await PickerSheet::showTimePickerSheet(this, initial, std::move(title));
    if (!self || !picked)
        co_return;
    // With no start yet, the picked time is put on today's date.
    QDateTime next = m_startTime.value_or(nowMinute());
    next.setTime(QTime(picked->hour(), picked->minute()));
    m_startTime = next;
    refreshRows();
}

QCoro::Task<void> AiScheduleDraftEditor::pickDuration()
{
    if (m_submitting)
        co_return;
    aiEditorDropFocus();
    QPointer<AiScheduleDraftEditor> self(this);
    // An unset duration opens the picker at 60 minutes, but it remains unset unless the user picks
    // one.
    const int minutes = int(m_durationMinutes.value_or(60));
    // Starts as a custom entry and is replaced if the list has an entry of the same length, so the
    // sheet gets a listed choice where there is one.
    DurationBean current(DurationBean::customIndex, L()->durationCustomValue(minutes), minutes);
    for (const DurationBean &entry : Constants::durationList())
        if (entry.minutes == minutes)
            current = entry;
    QString title = L()->lessonPickDurationTitle();
    const std::optional<DurationBean> picked = co_await PickerSheet::showDurationPickerSheet(
        this, std::move(current), std::move(title), 1, 1440);
    if (!self || !picked)
        co_return;
    m_durationMinutes = picked->minutes;
    refreshRows();
}

QCoro::Task<void> AiScheduleDraftEditor::pickReminder()
{
    if (m_submitting)
        co_return;
    aiEditorDropFocus();
    QPointer<AiScheduleDraftEditor> self(this);
    // The sheet takes nullopt for no reminder, while the member uses a negative number.
    const std::optional<int> current = m_reminderValue < 0 ? std::nullopt : std::optional<int>(m_reminderValue);
    auto *card = new ReminderSheet(BaseAddLessonPageState::reminderChoices(), current, ReminderSheet::Hint::hidden);
    auto *sheet = new ModalSheet(this, card);
    // The sheet is the context object, so the connection ends with it. finish() hands over the
    // minutes, which is what the wait on result() below receives.
    connect(card, &ReminderSheet::picked, sheet, [sheet](int minutes) { sheet->finish(minutes); });
    const std::optional<QVariant> value = co_await sheet->result();
    if (!self || !value)
        co_return;
    // Stored as it comes; refreshRows() and changes() read a negative number as no reminder.
    m_reminderValue = value->toInt();
    refreshRows();
}
#include "moc_ai_schedule_draft_editor.cpp"
