#pragma once

#include "record_changes.h"
#include "signed_in_fake.h"
#include "test_service.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

class FakeDeviceApi;

// Lesson notes on the test service: four texts per lesson, one feedback per student, and media
// whose review state a test sets. Every path answers 10020/4203 first for a refused token.
// - GET "lesson/note" (query "lessonId"): the note, or null data for a lesson without one.
// - "lesson/note/save" stores the four texts as sent; "lesson/note/feedback" one student's
//   rating and comment (a later one replaces an earlier one).
// - "lesson/note/media/delete" removes an item; an unknown id is refused with code 404.
// - "lesson/note/media/upload" (multipart: lessonId, section, mediaType, clientRequestId,
//   file) stores the item and answers it; a request id seen before answers the item it made.
//   Videos enter in review (auditStatus 0), pictures passed (1). Stored files are served by
//   GET "lesson/note/media/file" (query "id").
class FakeNoteApi : private SignedInFake {
public:
    FakeNoteApi(TestService &service, const FakeDeviceApi &devices);

    struct Feedback {
        QString memberId;
        int rating = 0;
        QString comment;
    };
    struct Note {
        QJsonObject texts; // "content", "homework", "nextPlan", "privateMemo"
        QList<Feedback> feedbacks;
        QList<QJsonObject> media;
    };

    std::optional<Note> note(const QString &lessonId) const;
    void setTexts(const QString &lessonId, const QJsonObject &texts);
    void setFeedback(const QString &lessonId, const Feedback &feedback);
    // Adds a media map (id, section, mediaType, ... as the replies carry them) and gives its id;
    // without a "mediaUrl" it gets the address of the file served here.
    QString addMedia(const QString &lessonId, QJsonObject media);
    void setAuditStatus(const QString &mediaId, int auditStatus);
    // The address of a stored file; a picture made here when no file was uploaded under the id.
    QString fileUrl(const QString &mediaId) const;
    // The fields of a multipart form by name, the file's content under "file".
    static QHash<QString, QByteArray> formFields(const TestService::Request &request);

    // The notes as one JSON object, and back (restore replaces them all); the uploaded files
    // travel apart, by media id. Without records, each lesson's note is left out, for a store
    // that reads them one by one (record).
    QJsonObject state(bool withRecords = true) const;
    void restore(const QJsonObject &state);
    // Where a save of texts or feedback notes its note ("notes", by lesson id); a media change is compared whole.
    void setChanges(RecordChanges *changes) { m_changes = changes; }
    // A note of state() as it stands: none when the lesson has none.
    std::optional<RecordChanges::Record> record(const QString &key, const QString &id) const;
    QHash<QString, QByteArray> files() const { return m_files; }
    void setFile(const QString &mediaId, const QByteArray &content) { m_files.insert(mediaId, content); }

private:
    static QJsonObject noteState(const Note &note);
    // The request changes the lesson's note alone.
    void touch(const QString &lessonId)
    {
        if (m_changes) {
            m_changes->track();
            m_changes->touch(QStringLiteral("notes"), lessonId);
        }
    }
    Reply noteReply(const Request &request) const;
    Reply save(const Request &request);
    Reply feedback(const Request &request);
    Reply deleteMedia(const Request &request);
    Reply upload(const Request &request);
    Reply file(const Request &request) const;

    QHash<QString, Note> m_notes;
    QHash<QString, QByteArray> m_files;
    int m_nextId = 1;
    RecordChanges *m_changes = nullptr;
};
