#pragma once

#include "core/app/app_lifecycle.h"
#include "core/bean/lesson/lesson_member_state_entity.h"
#include "core/bean/note/lesson_note_media_item.h"
#include "core/http/upload/media_upload_client.h"
#include "ui/lesson/lesson_note/student_feedback_state.h"
#include "ui/widgets/load_state_layout.h"

#include <QCoro/QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class Member;

// Makes the shown occurrence of a series a lesson of its own and gives its id, or nothing.
struct PrepareOccurrence {
    std::function<QCoro::Task<std::optional<QString>>()> call;
};
Q_DECLARE_METATYPE(PrepareOccurrence)

// The note of one lesson: four texts, a rating and comment per student, and the media of each
// text. Loads the note, keeps the edits, saves the texts and then each student's feedback,
// and refreshes the media quietly while a video waits for review. A note that failed to load
// is never saved: its screen shows the error and nothing can be edited.
class LessonNoteLogic : public QObject {
    Q_OBJECT
public:
    enum class Section { content, homework, nextPlan, privateMemo };
    static constexpr std::array<Section, 4> sections{Section::content, Section::homework,
                                                     Section::nextPlan, Section::privateMemo};
    // The media items' section key and the save body's key of each text.
    static QString sectionKey(Section section);
    static QString bodyKey(Section section);

    using MediaRef = std::shared_ptr<LessonNoteMediaItem>;

    static inline const QString notePath = QStringLiteral("lesson/note");
    static inline const QString savePath = QStringLiteral("lesson/note/save");
    static inline const QString feedbackPath = QStringLiteral("lesson/note/feedback");
    static inline const QString mediaDeletePath = QStringLiteral("lesson/note/media/delete");
    static inline const QString bindTipDismissedKey = QStringLiteral("lesson_note_bind_tip_dismissed");
    static inline const QString occurrenceFailed = QStringLiteral("无法生成当前循环课节");
    static constexpr int auditIntervalMs = 30000;

    // Refresh ids: the body's state, the bar's title and done button, the media strips, the
    // tip and the feedback rows' stars.
    static inline const QString pageId = QStringLiteral("lessonNote");
    static inline const QString barId = QStringLiteral("noteBar");
    static inline const QString mediaId = QStringLiteral("noteMedia");
    static inline const QString tipId = QStringLiteral("noteTip");
    static inline const QString ratingId = QStringLiteral("noteRating");

    explicit LessonNoteLogic(QObject *parent = nullptr);
    ~LessonNoteLogic() override;

    // Arguments: "lessonId", "lessonTitle", "lessonTimeStr", "students" (a list of
    // LessonMemberStateEntity), "legacyNote", "isPatternLesson", "prepareOccurrence".
    void onInit(const QVariantMap &arguments);
    QCoro::Task<void> loadNote();

    LoadState loadState() const { return m_loadState; }
    bool isLoading() const { return m_loadState == LoadState::State_Loading; }
    bool isSaving() const { return m_isSaving; }
    bool isUploading() const { return m_isUploading; }
    bool isDirty() const { return m_isDirty; }
    bool showBindTip() const { return m_showBindTip; }
    bool mediaEnabled() const { return m_mediaEnabled; }
    // The done button acts only while nothing is being saved or uploaded.
    bool canFinish() const { return !m_isSaving && !m_isUploading; }
    // "修改笔记" once any text is not empty, else "添加笔记".
    QString title() const;
    QString lessonId() const { return m_lessonId; }
    QString lessonTitle() const { return m_lessonTitle; }
    QString lessonTimeStr() const { return m_lessonTimeStr; }

    QString text(Section section) const { return m_texts[std::size_t(section)]; }
    // The tutor's edit of a text; marks the note changed.
    void setText(Section section, const QString &text);

    const QList<StudentFeedbackState> &feedbacks() const { return m_feedbacks; }
    void setComment(int row, const QString &comment);
    // Sets the rating, or clears it when the lit last star is tapped again.
    void setRating(int row, int rating);
    // Inserts the phrase at the selection's base offset (negative: none, so at the end) and
    // gives the cursor position just behind it.
    int insertFeedbackPhrase(int row, const QString &phrase, int selectionBase);
    static QStringList feedbackPhrases();

    void dismissBindTip();
    void goToFirstStudentDetail();
    // How a student's page opens (MemberDetailPage::openWithoutHours); replaced in tests.
    void setMemberOpenerForTesting(std::function<void(const Member &)> opener) { m_openMember = std::move(opener); }

    const QList<MediaRef> &mediaItems() const { return m_media; }
    QList<MediaRef> mediaFor(const QString &sectionKey) const;
    // Adding media is not offered in this edition.
    QCoro::Task<void> addMedia(QString sectionKey, int mediaType);
    QCoro::Task<void> retryMedia(MediaRef item);
    QCoro::Task<void> deleteMedia(MediaRef item);
    // A local item as the picker would hand it over, listed as failed so a tap uploads it.
    void addLocalMediaForTesting(MediaRef item);
    static QString newClientRequestId();

    QCoro::Task<void> refreshNoteQuietly();
    void didChangeAppLifecycleState(AppLifecycleState state);
    bool auditTimerActive() const { return m_auditTimer.isActive(); }
    void setAuditIntervalForTesting(int ms) { m_auditIntervalMs = ms; }
    MediaUploadClient &uploader() { return m_uploader; }

    QCoro::Task<bool> save();
    // Saves when changed, then asks the screen to close; a failed save keeps it open.
    QCoro::Task<void> onDone();
    // Whether the screen may be left; asks about unsaved changes.
    QCoro::Task<bool> onWillPop();
    void onClose();

Q_SIGNALS:
    void refreshRequested(const QString &id);
    void closeRequested();

private:
    // The reply's texts, feedback rows and media; throws when a value has another type.
    void applyNote(const QJsonValue &data);
    void buildEmptyFeedbacks();
    void markDirty();
    void replaceMedia(const QJsonValue &media);
    void syncAuditTimer();
    QCoro::Task<QString> resolveLessonIdForSave();
    QCoro::Task<void> uploadItem(MediaRef item, QString lessonId);
    void onUploadFailed(const MediaRef &item, std::exception_ptr error);
    bool isListed(const MediaRef &item) const { return m_media.contains(item); }
    void redraw(const QString &id) { Q_EMIT refreshRequested(id); }

    QString m_lessonId;
    QString m_lessonTitle;
    QString m_lessonTimeStr;
    QList<LessonMemberStateEntity> m_students;
    QString m_legacyNote;
    bool m_isPatternLesson = false;
    PrepareOccurrence m_prepareOccurrence;

    std::array<QString, 4> m_texts;
    QList<StudentFeedbackState> m_feedbacks;
    QList<MediaRef> m_media;
    LoadState m_loadState = LoadState::State_Loading;
    bool m_isSaving = false;
    bool m_isDirty = false;
    bool m_showBindTip = true;
    bool m_mediaEnabled = true;
    bool m_isUploading = false;
    QTimer m_auditTimer;
    int m_auditIntervalMs = auditIntervalMs;
    MediaUploadClient m_uploader;
    std::function<void(const Member &)> m_openMember;
    QMetaObject::Connection m_lifecycle;
};
