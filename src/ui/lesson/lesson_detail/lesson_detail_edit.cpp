/*
 * Lets the user change the tags, the colour and the basic details of the lesson shown. Each edit
 * first waits for a picker or page, then checks that this object still exists before going on.
 * Tags are saved here, and the local state and cache follow only a positive reply; the colour is
 * handed to modifyLessonColor(), and the basic details to a separate page.
 */
#include "ui/lesson/lesson_detail/lesson_detail_logic.h"

#include "core/app/constants.h"
#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "core/util/lesson_tag_utils.h"
#include "ui/dialog/app_dialog.h"
#include "ui/dialog/calendar_color_picker.h"
#include "ui/dialog/lesson_tag_picker.h"
#include "ui/routers/navigator.h"

QCoro::Task<void> LessonDetailLogic::showLessonTagPicker()
{
    if (!m_curLesson)
        co_return;
    QPointer<LessonDetailLogic> self(this);
    QList<LessonTag> current = m_lessonTags;
    const std::optional<QList<LessonTag>> picked = co_await LessonTagPicker::show(AppDialog::hostWindow(), current);
    // Only a dismissed picker stops here; an empty selection is still a value and is saved.
    if (!self || !picked || !m_curLesson)
        co_return;
    QString tagString = LessonTagUtils::toTagString(*picked);
    // An occurrence of a series becomes a lesson of its own with the tags.
    const Scope scope = m_curLesson->isPatternLesson() ? Scope::current : Scope::series;
    const std::optional<UpdateLessonEntity> reply = co_await updateLessonV2(scope, tagString);
    if (!self)
        co_return;
    // No reply and a reply without a result both count as failure, leaving the shown tags as they
    // were.
    if (!reply || !reply->result.value_or(false)) {
        if (LoadingOverlay *overlay = LoadingOverlay::find())
            overlay->showError(L()->lessonSetTagFailed());
        co_return;
    }
    m_lessonTags = *picked;
    redraw();
    if (!m_curLesson)
        co_return;
    m_curLesson->tags = tagString;
    // The id is read after the update, not before: m_curLesson may by now hold the occurrence's
    // own lesson, and the patch must not land on the series.
    if (m_lessonCache && m_curLesson->id) {
        NewLessonDateSource::LessonPatch patch;
        patch.tags = tagString;
        m_lessonCache->updateLesson(*m_curLesson->id, patch);
    }
}

QCoro::Task<void> LessonDetailLogic::pickLessonColor()
{
    if (!m_curLesson)
        co_return;
    QPointer<LessonDetailLogic> self(this);
    QStringList names = Constants::colorNames();
    const int position = CalendarColorPicker::positionOf(m_curLesson->color);
    const std::optional<int> picked = co_await showCalendarColorPicker(AppDialog::hostWindow(), std::move(names), position);
    if (!self || !picked)
        co_return;
    // The picked index refers to the names, so colorNames() and paletteColors() must keep the same
    // order. An index outside the palette yields an invalid QColor.
    QColor color = Constants::paletteColors().value(*picked);
    co_await modifyLessonColor(std::move(color));
}

QCoro::Task<void> LessonDetailLogic::modifyLessonBaseInfo()
{
    if (!m_curLesson)
        co_return;
    const Scope scope = m_curLesson->isPatternLesson() ? Scope::current : Scope::single;
    co_await toModifyLessonBaseInfoPage(scope);
}

QCoro::Task<void> LessonDetailLogic::toModifyLessonBaseInfoPage(Scope scope)
{
    Navigator *navigator = Navigator::instance();
    if (!navigator || !m_curLesson)
        co_return;
    QPointer<LessonDetailLogic> self(this);
    // The page gets a copy of the lesson. A missing date or member list is passed as an invalid
    // QVariant, so the keys are present either way.
    QVariantMap arguments{
        {QStringLiteral("lesson"), QVariant::fromValue(*m_curLesson)},
        {QStringLiteral("scope"), QVariant::fromValue(scope)},
        {QStringLiteral("selectedDateTime"), m_selectedDateTime ? QVariant(*m_selectedDateTime) : QVariant()},
    };
    const std::optional<QList<Member>> members = getMembers();
    arguments.insert(QStringLiteral("members"), members ? QVariant::fromValue(*members) : QVariant());
    QString route = updateLessonRoute;
    const QVariant result = co_await navigator->push(std::move(route), std::move(arguments));
    if (!self)
        co_return;
    // A page closed without a result gives an invalid QVariant, which reads as false: the
    // statistics are left alone, but the detail is still redrawn.
    if (result.toBool())
        notifyStatisticsDataChange();
    redraw();
}
