/*
 * Builds the form for a lesson with one student and shows that student as a chip in the first row.
 * The row and the chip open the same picker, whose result goes to the state, while the chip's
 * remove signal goes straight to the state. refresh() then takes what it shows from the state's
 * members, so the page keeps no copy of the student.
 */
#include "ui/lesson/add_lesson/add_single_lesson_page.h"

#include "ui/lesson/add_lesson/lesson_form_row.h"
#include "ui/lesson/add_lesson/base_add_lesson_page_state.h"
#include "ui/lesson/add_lesson/student_chip.h"
#include "ui/lesson/add_lesson/student_picker.h"

#include "core/l10n/app_localizations.h"

#include <QBoxLayout>
#include <QPointer>

AddSingleLessonPage::AddSingleLessonPage(AddSingleLessonPageState *tabState, QWidget *parent)
    : BaseAddLessonPage(tabState, QStringLiteral("addSingleLessonTab"), parent)
    , m_studentRow(new LessonFormRow({QStringLiteral("lessonStudentRow"), QStringLiteral("person"),
                                      L()->addLessonStudentLabel(), true, true}))
{
    connect(m_studentRow, &LessonFormRow::clicked, this, [this] { onTapSelectMember(); });
    column()->addWidget(buildCard({m_studentRow}, QStringLiteral("lessonStudentCard")));
    column()->addWidget(buildCard({dateRow(), timeRow(), durationRow()}, QStringLiteral("lessonTimeCard")));
    column()->addWidget(buildCard({colorRow(false), hoursRow()}, QStringLiteral("lessonColorCard")));
    column()->addWidget(repeatCard());
    column()->addWidget(reminderCard());
    column()->addStretch(1);
    // Called here because the base constructor cannot dispatch to this override; the student row
    // it fills already exists.
    refresh();
}

void AddSingleLessonPage::refresh()
{
    BaseAddLessonPage::refresh();
    const QList<Member> &members = logic()->members();
    m_studentRow->setValue(L()->lessonSelectMember());
    // This return also guards first() below, which needs a list that is not empty.
    if (members.isEmpty()) {
        m_studentRow->setTrailing(nullptr);
        return;
    }
    const Member &member = members.first();
    // A new chip is made on each refresh with a student, so its two connections have to be made
    // again each time.
    auto *chip = new StudentChip(member.name, member.color, StudentChip::Variant::single);
    connect(chip, &StudentChip::tapped, this, [this] { onTapSelectMember(); });
    connect(chip, &StudentChip::removeRequested, state(), &AddSingleLessonPageState::removeSingleMember);
    m_studentRow->setTrailing(chip);
}

QCoro::Task<void> AddSingleLessonPage::onTapSelectMember()
{
    QPointer<AddSingleLessonPage> self(this);
    if (!co_await StudentPicker::signInFirst() || !self)
        co_return;
    // The picker is given an empty list here, not the current student.
    QList<Member> none;
    const std::optional<QList<Member>> picked =
        co_await StudentPicker::pick(this, StudentPicker::Mode::one, std::move(none));
    // The guard comes first because state() belongs to a page that may be gone after the wait.
    // Both no value and an empty list keep the present student; clearing goes through the chip.
    if (self && picked && !picked->isEmpty())
        state()->setSingleMember(picked->first());
}
#include "moc_add_single_lesson_page.cpp"
