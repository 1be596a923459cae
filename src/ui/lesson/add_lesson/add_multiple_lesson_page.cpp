/*
 * Builds the form for a lesson with several students and keeps its chips in step with the state.
 * Edits go to the state first, from a chip's remove signal or from the student picker, and
 * refresh() reads the members back to redraw the count and chips. The chips are rebuilt only when
 * the students differ from those last shown. Picking is a coroutine that the page may not outlive,
 * so it checks a guard after each wait.
 */
#include "ui/lesson/add_lesson/add_multiple_lesson_page.h"

#include "core/l10n/app_localizations.h"
#include "ui/lesson/add_lesson/lesson_form_row.h"
#include "ui/lesson/add_lesson/base_add_lesson_page_state.h"
#include "ui/lesson/add_lesson/lesson_title_row.h"
#include "ui/lesson/add_lesson/student_chip.h"
#include "ui/lesson/add_lesson/student_picker.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/flow_layout.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>

AddMultipleLessonPage::AddMultipleLessonPage(AddMultipleLessonPageState *tabState, QWidget *parent)
    : BaseAddLessonPage(tabState, QStringLiteral("addMultipleLessonTab"), parent)
{
    m_title = new LessonTitleRow(state(), state());
    column()->addWidget(buildCard({buildStudentsRow()}, QStringLiteral("lessonStudentsCard")));
    column()->addWidget(buildCard({m_title, dateRow(), timeRow(), durationRow()},
                                  QStringLiteral("lessonTimeCard")));
    column()->addWidget(buildCard({colorRow(false), hoursRow()}, QStringLiteral("lessonColorCard")));
    column()->addWidget(repeatCard());
    column()->addWidget(reminderCard());
    column()->addStretch(1);
    // The base constructor cannot reach this class's refresh(), so the first fill happens here,
    // once the count label and the chip layout exist.
    refresh();
}

QWidget *AddMultipleLessonPage::buildStudentsRow()
{
    LessonFormRow::Config config{QStringLiteral("lessonStudentsRow"), QStringLiteral("people"),
                                 L()->lessonStudentsHeader()};
    // This row is only a heading: the picker opens from the add chip below, so the row takes no
    // tap and shows no chevron.
    config.chevron = false;
    config.tappable = false;
    config.last = true;
    auto *header = new LessonFormRow(config);
    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("lessonStudentCount"));
    AppTypography::setRole(m_count, TextRole::caption, TextTone::sub);
    header->setTrailing(m_count);

    auto *box = new QWidget;
    auto *stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 12);
    stack->setSpacing(0);
    stack->addWidget(header);
    m_chips = new QWidget(box);
    m_chips->setObjectName(QStringLiteral("lessonStudentChips"));
    m_flow = new FlowLayout(m_chips, 8, 8);
    m_flow->setContentsMargins(14 + 30 + 12, 0, 14, 0);
    stack->addWidget(m_chips);
    return box;
}

void AddMultipleLessonPage::refresh()
{
    BaseAddLessonPage::refresh();
    // The layout is null until buildStudentsRow() has run. The count label is made before it, so
    // this one check covers both.
    if (!m_flow)
        return;
    const QList<Member> &members = logic()->members();
    m_count->setText(members.isEmpty() ? QString() : L()->lessonStudentCountShort(int(members.size())));
    QStringList shown;
    // A member with id 7 named Ann gives "7:Ann"; one without an id gives ":Ann".
    for (const Member &member : members)
        shown << member.id.value_or(QString()) + QLatin1Char(':') + member.name;
    // With no students the list equals the initial empty m_shownStudents, so the count check is
    // what lets the first call through to make the add chip.
    if (shown == m_shownStudents && m_flow->count() > 0)
        return;
    m_shownStudents = shown;
    // takeAt() gives up the layout item but leaves its widget alive, so both need deleting. The
    // widget goes later because a chip may still be emitting the signal that led here.
    while (QLayoutItem *item = m_flow->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    for (int index = 0; index < members.size(); ++index) {
        const Member &member = members.at(index);
        auto *chip = new StudentChip(member.name, member.color, StudentChip::Variant::multiple, m_chips);
        // The captured index holds only while chips and members line up. A removal shortens the
        // list, which forces a rebuild with new indexes.
        connect(chip, &StudentChip::removeRequested, state(),
                [this, index] { state()->removeMemberAt(index); });
        m_flow->addWidget(chip);
    }
    auto *add = new AddStudentChip(m_chips);
    connect(add, &AddStudentChip::tapped, this, [this] { onTapSelectMember(); });
    m_flow->addWidget(add);
}

void AddMultipleLessonPage::textFieldUnFocus()
{
    if (m_title)
        m_title->unfocus();
}

QCoro::Task<void> AddMultipleLessonPage::onTapSelectMember()
{
    textFieldUnFocus();
    // The page can be destroyed during either wait; after each one, members may be touched only if
    // this pointer is still set.
    QPointer<AddMultipleLessonPage> self(this);
    if (!co_await StudentPicker::signInFirst() || !self)
        co_return;
    QList<Member> current = logic()->members();
    const std::optional<QList<Member>> picked =
        co_await StudentPicker::pick(this, StudentPicker::Mode::several, std::move(current));
    if (!self)
        co_return;
    textFieldUnFocus();
    // No value leaves the students as they were, while an empty list is passed on and clears them.
    if (picked)
        state()->setMembers(*picked);
}
#include "moc_add_multiple_lesson_page.cpp"
