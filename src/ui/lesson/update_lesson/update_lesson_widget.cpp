/*
 * Builds the lesson edit form once, in the constructor, and keeps it in step with an
 * UpdateLessonLogic that holds the edited state. Picked values go into the logic, whose changed
 * signal runs refresh to write them back into the rows; the title flows one way, from the field to
 * the logic. The logic sits in the service locator while the page is open and is withdrawn on
 * close or destruction. onInit has to run before the widgets are built, because the heading, the
 * title text and the parts for a repeating lesson are read only once.
 */
#include "ui/lesson/update_lesson/update_lesson_widget.h"

#include "core/app/service_locator.h"
#include "core/l10n/app_localizations.h"
#include "core/util/date_time_util.h"
#include "ui/lesson/add_lesson/lesson_color_value.h"
#include "ui/lesson/add_lesson/lesson_form_pickers.h"
#include "ui/lesson/add_lesson/lesson_form_row.h"
#include "ui/lesson/update_lesson/lesson_scope_chips.h"
#include "ui/lesson/update_lesson/update_lesson_logic.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/svg_icon.h"
#include "ui/widgets/toggle_switch.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

namespace {
constexpr int updateLessonWidgetColumnWidth = 640;

// Pass last for the final row of a card. The repeat row is built separately because its last state
// changes with the switch.
LessonFormRow *updateLessonWidgetRow(const QString &name, const QString &icon, const QString &label, bool last = false)
{
    LessonFormRow::Config config{name, icon, label};
    config.last = last;
    return new LessonFormRow(config);
}
} // namespace

UpdateLessonWidget::UpdateLessonWidget(const QVariantMap &arguments, QWidget *parent)
    : Page(parent)
    , m_logic(std::make_shared<UpdateLessonLogic>())
{
    setObjectName(QStringLiteral("updateLessonPage"));
    AppTheme::setLook(this, Look::page);
    // The locator and the page share ownership, so the logic lives on in m_logic after release has
    // taken it out of the locator.
    ServiceLocator::instance().put(m_logic);
    m_logic->onInit(arguments);
    const auto t = L();
    const AppThemeColors &c = AppThemeColors::current();

    auto *bar = new AppBar(m_logic->pageTitle(), this);
    auto *barSave = new QPushButton(t->actionSave(), bar);
    barSave->setObjectName(QStringLiteral("updateLessonBarSave"));
    AppTheme::setLook(barSave, Look::textButton);
    barSave->setCursor(Qt::PointingHandCursor);
    bar->addAction(barSave);
    connect(bar, &AppBar::backRequested, this, [this] { requestClose(); });
    // The returned task is dropped: a QCoro task starts at once and runs on without its handle.
    // The outcome arrives through closeRequested instead. The lower save button does the same.
    connect(barSave, &QPushButton::clicked, this, [this] { m_logic->saveLesson(); });

    QScrollArea *scroll = ScrollColumn::area(this);
    scroll->setObjectName(QStringLiteral("updateLessonScroll"));
    auto *content = new QWidget;
    QVBoxLayout *column = ScrollColumn::column(content, updateLessonWidgetColumnWidth, {16, 16, 16, 16}, 14);
    QWidget *inner = column->parentWidget();
    scroll->setWidget(content);

    // Read once, for both the banner here and the scope chips below. For a lesson that does not
    // repeat, m_scopeChips stays null, which refresh has to check.
    const bool recurring = m_logic->isRecurringLesson();
    if (recurring) {
        auto *banner = new QFrame(inner);
        banner->setObjectName(QStringLiteral("updateLessonBanner"));
        AppTheme::setLook(banner, Look::tintedCard);
        auto *bannerRow = new QHBoxLayout(banner);
        bannerRow->setContentsMargins(14, 12, 14, 12);
        bannerRow->setSpacing(10);
        auto *icon = new QLabel(banner);
        icon->setPixmap(SvgIcon::pixmap(LessonFormRow::iconPath(QStringLiteral("repeat")), QSize(18, 18),
                                        devicePixelRatioF(), c.primaryInk));
        bannerRow->addWidget(icon, 0, Qt::AlignTop);
        auto *text = new QLabel(t->lessonEditRecurrenceBanner(), banner);
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        AppTypography::setRole(text, TextRole::caption, TextTone::accentInk);
        bannerRow->addWidget(text, 1);
        column->addWidget(banner);
    }

    auto *titleBox = new QWidget;
    auto *titleRow = new QHBoxLayout(titleBox);
    titleRow->setContentsMargins(14, 8, 14, 8);
    m_title = new QLineEdit(m_logic->titleText(), titleBox);
    m_title->setObjectName(QStringLiteral("updateLessonTitle"));
    m_title->setPlaceholderText(t->lessonTitleHint());
    m_title->setFrame(false);
    m_title->setMinimumHeight(40);
    AppTypography::setRole(m_title, TextRole::bodyLarge);
    titleRow->addWidget(m_title);
    // Connected after the field got its starting text, so only later edits reach the logic.
    connect(m_title, &QLineEdit::textChanged, this, [this](const QString &text) { m_logic->setTitleText(text); });
    column->addWidget(section(t->lessonBasicInfoLabel(), QStringLiteral("updateLessonBasicCard"), {titleBox}));

    m_date = updateLessonWidgetRow(QStringLiteral("lessonDateRow"), QStringLiteral("calendar"), t->lessonDateLabel());
    m_time = updateLessonWidgetRow(QStringLiteral("lessonTimeRow"), QStringLiteral("clock"), t->lessonTimeLabel());
    m_duration = updateLessonWidgetRow(QStringLiteral("lessonDurationRow"), QStringLiteral("hourglass"), t->lessonDurationLabel(), true);
    connect(m_date, &LessonFormRow::clicked, this, [this] { openPicker(&LessonFormPickers::pickDate); });
    connect(m_time, &LessonFormRow::clicked, this, [this] { openPicker(&LessonFormPickers::pickTime); });
    connect(m_duration, &LessonFormRow::clicked, this, [this] { openPicker(&LessonFormPickers::pickDuration); });
    column->addWidget(section(t->updateTimeSection(), QStringLiteral("updateLessonTimeCard"),
                              {m_date, m_time, m_duration}));

    m_color = updateLessonWidgetRow(QStringLiteral("lessonColorRow"), QStringLiteral("palette"), t->lessonColorLabel(), true);
    m_colorValue = new LessonColorValue;
    m_color->setTrailing(m_colorValue);
    connect(m_color, &LessonFormRow::clicked, this, [this] { openPicker(&LessonFormPickers::pickColor); });
    column->addWidget(section(t->lessonStyleLabel(), QStringLiteral("updateLessonStyleCard"), {m_color}));

    LessonFormRow::Config repeatConfig{QStringLiteral("lessonRepeatRow"), QStringLiteral("repeat"),
                                       t->lessonRepeatLabel()};
    repeatConfig.chevron = false;
    m_repeat = new LessonFormRow(repeatConfig);
    m_repeatSwitch = new ToggleSwitch;
    m_repeatSwitch->setObjectName(QStringLiteral("lessonRepeatSwitch"));
    m_repeatSwitch->setAccessibleName(t->lessonRepeatLabel());
    m_repeat->setTrailing(m_repeatSwitch);
    // Handles a flip by the user. The comparison keeps a state the logic already has from going
    // through onChangeRepeat again.
    connect(m_repeatSwitch, &ToggleSwitch::toggled, this, [this](bool on) {
        textFieldUnFocus();
        if (on != m_logic->isRepeat())
            m_logic->onChangeRepeat(on);
    });
    // A click anywhere on the row flips the switch, so it ends up in the same toggled handler as a
    // click on the switch itself.
    connect(m_repeat, &LessonFormRow::clicked, m_repeatSwitch, &ToggleSwitch::toggle);
    m_rule = updateLessonWidgetRow(QStringLiteral("lessonRuleRow"), QStringLiteral("calendar"), t->lessonRuleLabel());
    m_end = updateLessonWidgetRow(QStringLiteral("lessonEndRow"), QStringLiteral("calendar"), t->lessonEndDateLabel(), true);
    connect(m_rule, &LessonFormRow::clicked, this, [this] { openPicker(&LessonFormPickers::pickRule); });
    connect(m_end, &LessonFormRow::clicked, this, [this] { openPicker(&LessonFormPickers::editEnd); });
    // Kept in a member because refresh shows or hides the heading and the card together.
    m_repeatSection = section(t->lessonRepeatSettingsLabel(), QStringLiteral("updateLessonRepeatCard"),
                              {m_repeat, m_rule, m_end});
    column->addWidget(m_repeatSection);
    column->addStretch(1);

    // Fixed under the list, so the list never scrolls beneath it.
    auto *bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("updateLessonBottomBar"));
    auto *bottomColumn = new QVBoxLayout(bottom);
    bottomColumn->setContentsMargins(16, 10, 16, 14);
    bottomColumn->setSpacing(8);
    if (recurring) {
        auto *label = new QLabel(t->lessonEditScopeLabel(), bottom);
        label->setTextFormat(Qt::PlainText);
        AppTypography::setRole(label, TextRole::captionStrong, TextTone::sub);
        bottomColumn->addWidget(label);
        m_scopeChips = new LessonScopeChips(m_logic->selectedDateTime(), bottom);
        // Choosing the scope already set leaves the focus in the title, but still reaches
        // changeScope.
        connect(m_scopeChips, &LessonScopeChips::scopeChosen, this, [this](Scope scope) {
            if (scope != m_logic->scope())
                textFieldUnFocus();
            m_logic->changeScope(scope);
        });
        bottomColumn->addWidget(m_scopeChips);
    }
    // A save whose answer was lost is still being found out about.
    auto *confirming = new QLabel(t->writeConfirming(), bottom);
    confirming->setObjectName(QStringLiteral("updateLessonConfirming"));
    AppTypography::setRole(confirming, TextRole::caption, TextTone::warn);
    confirming->setVisible(false);
    bottomColumn->addWidget(confirming, 0, Qt::AlignHCenter);
    connect(m_logic.get(), &UpdateLessonLogic::confirmingChanged, confirming, &QLabel::setVisible);
    auto *save = new QPushButton(t->lessonSaveChanges(), bottom);
    save->setObjectName(QStringLiteral("updateLessonSave"));
    save->setIcon(QIcon(SvgIcon::pixmap(LessonFormRow::iconPath(QStringLiteral("check")), QSize(18, 18),
                                        devicePixelRatioF(), AppTheme::onPrimary(AppTheme::isDark()))));
    save->setIconSize(QSize(18, 18));
    save->setFixedHeight(48);
    save->setCursor(Qt::PointingHandCursor);
    AppTheme::setLook(save, Look::pillButton);
    AppTypography::setRole(save, TextRole::sheetTitle);
    bottomColumn->addWidget(save);
    connect(save, &QPushButton::clicked, this, [this] { m_logic->saveLesson(); });
    auto *bottomBox = new QHBoxLayout;
    bottomBox->setContentsMargins(0, 0, 0, 0);
    // The side stretches of 1 against 100 leave the bar nearly the full width of a narrow window.
    // Its maximum is 640 + 32 = 672, the column plus the 16 px margin on either side; beyond that
    // the spare width goes to the stretches and keeps the bar centred.
    bottomBox->addStretch(1);
    bottom->setMaximumWidth(updateLessonWidgetColumnWidth + 32);
    bottomBox->addWidget(bottom, 100);
    bottomBox->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    // Only the scroll area has a stretch factor, so it takes the spare height while the bar, the
    // divider and the bottom box keep theirs.
    layout->addWidget(scroll, 1);
    auto *line = new QFrame(this);
    AppTheme::setLook(line, Look::divider);
    layout->addWidget(line);
    layout->addLayout(bottomBox);

    // Connected after onInit, so nothing signalled during it is heard here; the direct refresh
    // call below fills the rows the first time.
    connect(m_logic.get(), &UpdateLessonLogic::changed, this, &UpdateLessonWidget::refresh);
    // A save runs asynchronously and may finish after the page has already closed, hence the check
    // before closing with its result.
    connect(m_logic.get(), &UpdateLessonLogic::closeRequested, this, [this](const QVariant &result) {
        if (!isClosed())
            close(result);
    });
    connect(this, &Page::closed, this, &UpdateLessonWidget::release);
    refresh();
    guardTypedInput();
    // The pointer leads to a member of the logic, so it is good for as long as m_logic is held.
    followWrite(m_logic->formWrite());
}

UpdateLessonWidget::~UpdateLessonWidget()
{
    // Page's destructor still announces the close, when this part of the page is gone.
    disconnect(this, &Page::closed, this, &UpdateLessonWidget::release);
    // Covers a page destroyed without having been closed. After an earlier release the lookup no
    // longer matches and this does nothing.
    release();
}

void UpdateLessonWidget::release()
{
    // The locator holds one logic per type, and another edit page may have put its own there
    // since. Comparing pointers keeps this page from removing an entry that is not its own.
    if (locate<UpdateLessonLogic>() == m_logic.get())
        ServiceLocator::instance().remove<UpdateLessonLogic>();
}

// Stacks a heading over a card of rows. The card gets the name as given and the heading gets it
// with a suffix, for example updateLessonTimeCard and updateLessonTimeCardHeading. The box has no
// parent until the caller adds it to a layout.
QWidget *UpdateLessonWidget::section(const QString &heading, const QString &name, const QList<QWidget *> &rows)
{
    auto *box = new QWidget;
    auto *stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    auto *label = new QLabel(heading, box);
    label->setObjectName(name + QStringLiteral("Heading"));
    label->setTextFormat(Qt::PlainText);
    label->setContentsMargins(4, 0, 4, 0);
    AppTypography::setRole(label, TextRole::captionStrong, TextTone::sub);
    stack->addWidget(label);
    stack->addWidget(new LessonFormCard(rows, name, box));
    return box;
}

// Copies the logic's state into the rows and can run any number of times. The title is left out,
// since writing it back would disturb the cursor while the user types.
void UpdateLessonWidget::refresh()
{
    const UpdateLessonLogic &logic = *m_logic;
    // The formatter is given a date and time, so the date is turned into its first moment.
    // startOfDay also copes with days on which a clock change skips midnight.
    m_date->setValue(DateTimeUtil::formatLessonDate(logic.startDate().startOfDay()));
    m_time->setValue(DateTimeUtil::DATEFORMAT_HH_MM_CN().format(QDateTime(logic.startDate(), logic.startTime())));
    m_duration->setValue(logic.durationBean().label);
    m_colorValue->setColor(logic.color(), logic.colorName());
    m_repeatSection->setVisible(logic.showRepeatCard());
    {
        // Without the blocker, setChecked would emit toggled, and its handler would take the focus
        // from the title although the user touched nothing. The braces end the blocking right
        // after the call.
        const QSignalBlocker quiet(m_repeatSwitch);
        m_repeatSwitch->setChecked(logic.isRepeat());
    }
    // With repeat off, the rule and end rows are hidden and the switch row becomes the last one
    // visible in the card.
    m_repeat->setLast(!logic.isRepeat());
    m_rule->setVisible(logic.isRepeat());
    m_end->setVisible(logic.isRepeat());
    // Set even while the rows are hidden, so they are up to date once repeat is turned on.
    m_rule->setValue(logic.getRecurrenceRule());
    m_end->setValue(logic.getCountdownDate());
    if (m_scopeChips)
        m_scopeChips->setScope(logic.scope());
}

void UpdateLessonWidget::textFieldUnFocus()
{
    if (m_title->hasFocus())
        m_title->clearFocus();
}

// Takes the focus from the title, then starts the picker coroutine without waiting for it. The
// picker works on the logic through the LessonFormFields interface, and the rows follow when the
// logic emits changed.
void UpdateLessonWidget::openPicker(Picker picker)
{
    textFieldUnFocus();
    picker(this, m_logic.get());
}

void UpdateLessonWidget::keyPressEvent(QKeyEvent *event)
{
    // Escape takes the same way out as the bar's back button, through requestClose rather than
    // close. Other keys go on to Page.
    if (event->key() == Qt::Key_Escape) {
        requestClose();
        return;
    }
    Page::keyPressEvent(event);
}
#include "moc_update_lesson_widget.cpp"
