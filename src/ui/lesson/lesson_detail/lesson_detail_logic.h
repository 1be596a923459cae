#pragma once

#include "core/eventbus/event_subscriptions.h"
#include "core/http/unsettled_writes.h"
#include "core/http/write_action.h"
#include "core/service/lesson_change_api.h"
#include "core/bean/lesson/lesson_detail_result.h"
#include "core/bean/lesson/lesson_member_state_entity.h"
#include "core/bean/lesson/new_lesson_entity.h"
#include "core/bean/lesson/scope.h"
#include "core/bean/lesson/update_lesson_entity.h"
#include "core/bean/member/member.h"
#include "core/bean/note/lesson_tag.h"
#include "core/service/lesson_change_api.h"
#include "core/service/new_lesson_date_source.h"
#include "core/util/async_event.h"
#include "ui/dialog/delete_lesson_dialog.h"
#include "ui/widgets/load_state_layout.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantMap>
#include <QWidget>
#include <optional>

// The controller of the lesson detail: loads one lesson with its students' states and
// derives what the screen shows. A series is shown as its occurrence at selectedDateTime;
// curLesson is then the series record itself. The screen puts it in the service locator,
// where the lesson's other screens find it.
class LessonDetailLogic : public QObject {
    Q_OBJECT
public:
    static inline const QString detailPath = LessonChangeApi::detailPath;
    static inline const QString memberStatePath = QStringLiteral("lessonState/getLessonMemberStateV3");
    // Refresh ids: everything the screen shows, or only the ad slot.
    static inline const QString pageId = QStringLiteral("lessonDetail");
    static inline const QString nativeAdId = QStringLiteral("nativeAd");
    static inline const QString seriesWithoutStartReport =
        QStringLiteral("循环课程没有传选择的时间段参数");
    // Students without a colour of their own.
    static constexpr QRgb studentFallbackColor = 0xFF2196F3;

    explicit LessonDetailLogic(QObject *parent = nullptr);

    // Starts the load and the ad hook without waiting for them. Arguments: "lessonId" and,
    // required for a series, "selectedDateTime" (a date-time, or milliseconds).
    void onInit(const QVariantMap &arguments);
    QCoro::Task<void> init(QVariantMap arguments);
    // Loads the lesson asked for again, after a failed load.
    QCoro::Task<void> reload();
    QCoro::Task<void> getLessonDetail(QString lessonId);
    // Repeat rule and finished flag from the current lesson.
    void setLesson();
    // Tags from the current lesson's tag string; a string of the older form is rewritten in
    // the cache's copy only.
    void setTag();
    // The students of the current lesson afresh; none after a failure (its toast is shown, or
    // with failureInPlace none: the caller shows it as the detail's own; an ended session still
    // offers the sign-in).
    QCoro::Task<std::optional<QList<LessonMemberStateEntity>>> requestMemberInfoWithState(bool failureInPlace = false);
    // "2024年5月1日周三 · 下午 03:00 ～ 04:30" in simplified Chinese.
    QString getLessonTimeStr() const;
    // The date, the start with its day period and the end, in the text language.
    static QString formatLessonTimeRange(const QDateTime &start, const QDateTime &end);
    QString getLessonRecurrentRuleStr() const;
    QString getLessonTitle() const;
    // The students as records for the edit page; none without students.
    std::optional<QList<Member>> getMembers() const;
    void onClose();

    // Students of the lesson (lesson_detail_students.cpp)
    static inline const QString addStatePath = QStringLiteral("/lessonState/add");
    static inline const QString deleteStatePath = QStringLiteral("lessonState/deleteV2");
    static inline const QString updateStatePath = QStringLiteral("lessonState/updateV2");
    // Adds students picked from the student list; present ones stay ticked and locked.
    QCoro::Task<void> addStudent();
    // Removes that student (an entry of memberStates, or a copy of one).
    QCoro::Task<void> deleteStudent(LessonMemberStateEntity entry);
    // Saves the given values of one student; none means unchanged.
    QCoro::Task<void> updateLessonStudent(LessonMemberStateEntity entry, std::optional<double> reduceHour,
                                          std::optional<bool> signState, std::optional<QString> reason);
    // What the per-student sheet closed with: a removal, or the values that differ from the
    // student's entry.
    QCoro::Task<void> applyStudentSheetResult(LessonMemberStateEntity entry, QVariantMap result);
    // The picked students' name, colour and hours into the new states the server sent.
    static void mergeLists(const QList<Member> &students, QList<LessonMemberStateEntity> &states);

    // --- finishing the lesson (lesson_detail_finish.cpp) ---
    // Finishes the lesson, an occurrence of a series once it is a lesson of its own: one with
    // students through the finish page, whose final records the detail then shows.
    QCoro::Task<void> finishLesson();
    // After a finish whose answer was lost: the lesson and its students as the service holds
    // them, and whether that shows the finish.
    QCoro::Task<void> showFinishAsTheServiceHolds(QString lessonId);
    // A finish whose answer was lost that the service did not show finished when last asked,
    // or one still being confirmed (the page opened again meanwhile).
    bool finishUnconfirmed() const;
    // A change of this lesson whose answer was lost is still being found out about.
    bool isConfirming() const;

    LoadState loadState() const { return m_loadState; }
    bool hasLesson() const { return m_curLesson.has_value(); }
    const std::optional<NewLessonEntity> &curLesson() const { return m_curLesson; }
    const std::optional<QList<LessonMemberStateEntity>> &memberStates() const { return m_memberStates; }
    const std::optional<QString> &ruleText() const { return m_ruleText; }
    const std::optional<QDateTime> &selectedDateTime() const { return m_selectedDateTime; }
    bool isFinish() const { return m_isFinish; }
    const QList<LessonTag> &lessonTags() const { return m_lessonTags; }
    QObject *nativeAd() const { return m_nativeAd; }
    NewLessonDateSource *lessonCache() const { return m_lessonCache; }

    // A colour written as the decimal text of an ARGB value; none when it is not one.
    static std::optional<QColor> colorFromText(const std::optional<QString> &text);

    // --- changing the lesson and its occurrences (lesson_detail_changes.cpp) ---
    // Every change goes to the server first, then into the lesson cache, then into curLesson.
    // Fields of a stored lesson; an empty value stays as it is.
    struct LessonFields {
        std::optional<QColor> color;
        // Sent only as a pair.
        std::optional<QDateTime> startDateTime;
        std::optional<QDateTime> endDateTime;
        std::optional<QString> title;
        std::optional<QString> recurrenceRule;
        // An empty inner value clears the series' end.
        std::optional<std::optional<QDateTime>> recurrenceEndDate;
    };
    // What the occurrence shown takes when it becomes a lesson of its own; empty values come
    // from the series (its times: the occurrence's own).
    struct OccurrenceFields {
        std::optional<QDateTime> startDateTime;
        std::optional<QDateTime> endDateTime;
        std::optional<QString> title;
        std::optional<QColor> color;
        std::optional<double> lessonHour;
    };
    // Scope current materialises the occurrence shown (it and its students become curLesson
    // and memberStates), current_after splits the series there (the first occurrence counts as
    // series), series changes the lesson or series as a whole; tags go with it when given.
    // The reply, also when its result is false; none after a failure or a refused rule.
    QCoro::Task<std::optional<UpdateLessonEntity>> updateLessonV2(Scope scope,
                                                                  std::optional<QString> tags = std::nullopt);
    // True only when the server accepted the fields.
    QCoro::Task<bool> modifyNormalLesson(LessonFields fields);
    // The edit page's save of a lesson, a changed occurrence or a whole series: sends what
    // differs from curLesson. A series then reloads its students. Does not redraw.
    QCoro::Task<bool> updateLessonBaseInfo(QDateTime start, QDateTime end, std::optional<QString> title,
                                           QColor color, std::optional<QString> recurrenceRule,
                                           std::optional<QDateTime> recurrenceEndDate);
    // Makes the occurrence shown a lesson of its own with the given values; it becomes
    // curLesson and its students are reloaded. Does not redraw.
    QCoro::Task<bool> modifyRecurrenceLesson(OccurrenceFields fields = {}, bool showLoading = true);
    // Excludes the occurrence shown from the series and stores the given one in its place.
    QCoro::Task<std::optional<NewLessonEntity>> exceptDatetimeAndCreateNewLesson(
        NewLessonEntity occurrence, bool showLoading = true, LessonChangeApi::Unconfirmed unconfirmed = {});
    // Ends the series shown with oldSeriesRule and oldSeriesEnd and stores newSeries from the
    // occurrence on; newSeries becomes curLesson, its students are reloaded. Does not redraw.
    // Neither part may end before it starts. When its answer is lost, the service is asked
    // whether it split: if so it goes on as after a confirmed split; if not, false, and the
    // same split again first asks once more before it is sent again. Settled by the app while
    // that is asked, the settlement decides at once (and the read answers nobody): then
    // toldByApp is set, since the app's notice has told the tutor, and the new part's students
    // are read after it returns.
    QCoro::Task<bool> updateLoopLessonTodayAfter(QDateTime newStart, QString oldSeriesRule, QDateTime oldSeriesEnd,
                                                 NewLessonEntity newSeries, std::shared_ptr<bool> toldByApp = {});
    // An occurrence of a series is materialised in the colour.
    QCoro::Task<void> modifyLessonColor(QColor color);
    // The id of the lesson a note belongs to, materialising the occurrence shown first; none
    // after a failure.
    QCoro::Task<std::optional<QString>> prepareCurrentOccurrenceForNote();
    void notifyStatisticsDataChange();
    // The series' rule ending the day before the occurrence shown; none when the result is not
    // a rule the server may get.
    std::optional<QString> seriesRuleEndingBeforeOccurrence() const;
    // The occurrence shown is the series' first one.
    bool isFirstOccurrence() const;

    // --- deleting (lesson_detail_delete.cpp) ---
    // Each deletion ends with the screen closed with LessonDetailResult::deleted; a failure
    // shows "删除失败" and leaves the screen as it was.
    static inline const QString seriesWithoutRuleReport = QStringLiteral("删除失败，循环课程没有循环规则");
    // The bar's delete: the confirmation that fits the lesson, then the deletion chosen.
    QCoro::Task<void> deleteLesson(QPointer<QWidget> context);
    // A single lesson or a changed occurrence.
    QCoro::Task<bool> deleteLessonNew();
    // Asks how much of the series goes and deletes only this occurrence itself.
    QCoro::Task<void> deleteRecurrenceLesson(QPointer<QWidget> context);
    QCoro::Task<void> deleteTodayAfter();
    QCoro::Task<void> deleteSeries();
    // The series delete request; true only when the server answers true.
    QCoro::Task<bool> deleteLessons(QJsonObject body);
    // A deletion that was not done: failed, or its answer lost (then it is being confirmed).
    void deleteNotDone();
    // The hours each signed-in student of the lesson gets back, in the students' order.
    QList<MemberRefund> refunds() const;

    // --- the tag sheet, the colour sheet and the edit page (lesson_detail_edit.cpp) ---
    static inline const QString updateLessonRoute = QStringLiteral("/updateLessonPage");
    // The chosen tags become the lesson's; an occurrence of a series is materialised with them.
    QCoro::Task<void> showLessonTagPicker();
    // The colour sheet at the lesson's palette position, then modifyLessonColor.
    QCoro::Task<void> pickLessonColor();
    // Opens the edit page: scope current for an occurrence of a series, else single.
    QCoro::Task<void> modifyLessonBaseInfo();
    // Redraws when the page closes, and after a save announces it to the statistics.
    QCoro::Task<void> toModifyLessonBaseInfoPage(Scope scope);

Q_SIGNALS:
    // The screen redraws what the id names (pageId: all of it).
    void refreshRequested(const QString &id);
    // The screen closes with this result for its opener.
    void closeRequested(const QVariant &result);

private:
    QCoro::Task<void> loadNativeAd();
    // Students: on an occurrence of a series, asks how far the change reaches and makes the
    // occurrence (or the rest of the series) a lesson of its own first. Gives the scope
    // (single for a lesson that does not repeat), or none: stop here.
    QCoro::Task<std::optional<Scope>> settleStudentScope(QString failureText);
    LessonMemberStateEntity *stateWithId(const std::optional<QString> &id);
    LessonMemberStateEntity *stateOfMember(const std::optional<QString> &memberId);
    void redraw() { Q_EMIT refreshRequested(pageId); }
    // The cache takes the lesson (a copy; curLesson stays the controller's own).
    void addToCache(const NewLessonEntity &lesson);
    // A split whose answer was lost: what it sent, and the lessons held on the new part's first
    // day before it was sent, so that a read-back tells the new part from an older alike one.
    struct SplitUnconfirmed {
        QJsonObject body;
        QString oldId;
        NewLessonEntity newSeries;
        QString oldRule;
        QDateTime oldEnd;
        QDateTime newStart;
        // None when they could not be read: a read-back then cannot tell.
        std::optional<QSet<QString>> heldBefore;
        // How the app settled it meanwhile: that decides, never a read-back sent before.
        std::optional<UnsettledWrites::Outcome> settled;
        // The new part's id, from the answer that settled it as made.
        std::optional<QString> madeId;
    };
    // The ids the service holds on the day; none when the read failed.
    static QCoro::Task<std::optional<QSet<QString>>> heldIdsOn(QDate day, std::optional<QString> scheduleId);
    // The id of the new part of the split as the service holds it (the timetable read again
    // meanwhile), one not held before it was sent: empty when there is none, none when the read
    // failed or nothing was known of before.
    QCoro::Task<std::optional<std::optional<QString>>> findSplit(SplitUnconfirmed split, bool spinner);
    // findSplit's read of the new part's day, into found, waking wake when it answers.
    static QCoro::Task<void> readSplit(SplitUnconfirmed split, std::optional<QString> scheduleId,
                                       std::shared_ptr<std::optional<std::optional<QString>>> found,
                                       std::shared_ptr<AsyncEvent> wake);
    // What a look for the lost split found, the app's settlement meanwhile deciding over it.
    struct SplitLook {
        enum Kind { made, madeUnseen, notFound, refused, cannotTell } kind = cannotTell;
        std::optional<QString> id;
        // The app's settlement decided it, and its notice told the tutor.
        bool told = false;
    };
    QCoro::Task<SplitLook> lookForSplit(bool spinner);
    // The app settled the lost split as made, or refused: nothing is left to read.
    bool splitDecided() const;
    // Made, and the new part not known: it is looked for on its day, known made, and shown; not
    // told from others there, the detail shows its error view, whose retry looks again. Never the
    // old series on a day it no longer has.
    QCoro::Task<void> showUnseenSplit();
    void splitSettled(const UnsettledWrite &write, UnsettledWrites::Outcome outcome);
    // The split made: the old part ends, the new one is shown.
    QCoro::Task<void> showSplit(QString newId, QDateTime newStart, QString oldRule, QDateTime oldEnd,
                                NewLessonEntity newSeries);
    // The app found the lost split made while the detail stayed open: it shows the new part.
    QCoro::Task<void> followSplitSettled();
    // showSplit, then the screen redrawn: a split the app has told of, shown without the edit.
    QCoro::Task<void> followSplitMade(QString newId, QDateTime newStart, QString oldRule, QDateTime oldEnd,
                                      NewLessonEntity newSeries);
    std::optional<QString> scheduleOfShown() const;
    // The lesson read again under a spinner: whether the service holds it finished (the
    // timetable and the figures then follow), none when the read failed.
    QCoro::Task<std::optional<bool>> readBackFinish(QString lessonId);

    LoadState m_loadState = LoadState::State_Loading;
    std::optional<NewLessonEntity> m_curLesson;
    std::optional<QList<LessonMemberStateEntity>> m_memberStates;
    std::optional<QString> m_ruleText;
    QPointer<NewLessonDateSource> m_lessonCache;
    // A split whose answer was lost and that the service did not show then.
    std::optional<SplitUnconfirmed> m_splitUnconfirmed;
    // A split is being sent or looked for: a settlement of it meanwhile is left to it.
    bool m_splitting = false;
    // Woken by a settlement of the lost split while a look reads.
    std::shared_ptr<AsyncEvent> m_splitWake;
    // A split made whose new part the detail could not tell yet (showUnseenSplit).
    std::optional<SplitUnconfirmed> m_splitUnseen;
    // The lesson's changes: the same change asked again repeats its key.
    WriteAction m_changes;
    // Its finish, through the finish page or not: a read-back that finds it settles only it.
    WriteAction m_finishAction;
    std::optional<QDateTime> m_selectedDateTime;
    QString m_lessonIdAsked;
    bool m_isFinish = false;
    bool m_finishUnconfirmed = false;
    QList<LessonTag> m_lessonTags;
    QPointer<QObject> m_nativeAd;
    // A deletion whose answer was lost: settled as made, the screen closes as after a deletion.
    bool m_deletePending = false;
    EventSubscriptions m_settlements;

    // The records the lesson shown is known by: itself and its series.
    QStringList records() const;
    void followSettlement(const QVariant &payload);
};
