#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QLockFile>
#include <QSet>
#include <QString>
#include <memory>

#include "log_checkpoints.h"
#include "stored_forms.h"
#include <optional>

class FakeAccountApi;
class FakeAiApi;
class FakeConfigApi;
class FakeDeviceApi;
class FakeLessonApi;
class FakeMemberApi;
class FakeNoteApi;
class FakePracticeApi;
class FakeRecruitApi;
class FakeStudentLessonApi;
class KeptAnswers;
class RecordChanges;
class QSqlDatabase;

// Keeps the local service's whole state in one folder: an SQLite database "practice.db" holding
// each record (a lesson, a student's states in a lesson, a student, a payment, a lead...) as JSON
// by family and id, the rest of each part of the practice as one row, and the kept answers of
// keyed writes; the uploaded media under "media/". A lock file keeps a second service off it.
//
// A change stores only the rows it changed, with its kept answer, in one transaction. A folder
// of an older service ("state.json" and "kept-answers.jsonl") is imported at the first start,
// then renamed ".imported".
class LocalStore {
public:
    struct Fakes {
        FakeDeviceApi &devices;
        FakeAccountApi &account;
        FakeConfigApi &config;
        FakePracticeApi &practice;
        FakeLessonApi &lessons;
        FakeMemberApi &members;
        FakeNoteApi &notes;
        FakeRecruitApi &recruit;
        FakeStudentLessonApi &studentLessons;
        FakeAiApi &assistant;
        // The answers kept by write key: stored in the same save as the change they answer.
        KeptAnswers &keptAnswers;
    };

    // The user's data folder of the service.
    static QString defaultFolder();

    // forms: what every stored value is checked against, at a change and at a start (the
    // service's own, the same for every account); none only for a store never read or written.
    LocalStore(QString folder, const StoredForms *forms);
    ~LocalStore();

    QString folder() const { return m_folder; }
    QString databaseFile() const;
    // An older service's files, imported at the first start.
    QString stateFile() const;
    QString keptAnswersFile() const;

    // The parts of the stored state a change may touch; the small ones are always compared.
    enum Section { lessonsSection = 1, membersSection = 2, smallSections = 4, allSections = 7 };
    // The parts a request's path may change.
    static int sectionsOf(const QString &path);

    // The state stored in the folder's database in the form of an older service's state.json,
    // with the kept answers (oldest first) in *kept: for tests and benchmarks; empty when none.
    static QJsonObject readStored(const QString &folder, QList<QJsonObject> *kept = nullptr);

    // Makes the folder and takes its lock; false, with the reason in *error, when another
    // service holds it, or the folder cannot be made or is read-only.
    bool lock(QString *error);

    enum class Loaded { nothing, restored, broken, refused };
    // Reads the stored state into the fakes, from the database or else from an older service's
    // files. Nothing stored leaves them as they are; a database or a state.json that cannot be
    // read (its format, a part or a list of records of another type, a counter of the wrong
    // type) is renamed aside (its new name in *message, with the reason) and leaves them as they
    // are too (refused when it cannot be renamed), as is a database's log of writes without the
    // database. A record holding a value of another type than the forms is left out alone (of a
    // lesson's students' states or a note, the entry or value holding it; of the rest of a part,
    // the list entry or the value holding it, a schedule keeping its place), the rest served,
    // and *message names it. A damaged kept answer of the database is left out too. One copy of
    // the database as it was, made before either leaves it, holds both (state.json copied); when
    // it cannot be made the start is refused, the database left as it is.
    // Addresses of the service stored under another port are moved to baseUrl. Damaged lines of the
    // kept answers (one saved after the state, a journal lacking the newest answer the state
    // names) are left out, a line dated ahead of the clock is counted from now; either way the
    // journal is copied aside and *message says so, the state restored all the same.
    Loaded load(const Fakes &fakes, const QString &baseUrl, QString *message);

    // Deletes the stored media files, for a state that starts without the stored one: their
    // ids would come again for new uploads.
    void dropMedia();

    // The forms of what the fakes hold.
    static StoredForms formsOf(const Fakes &fakes, const QString &baseUrl);

    // refused: a changed record holds a value of another type than the forms (refusedField()
    // names it), and nothing is written.
    enum class Saved { unchanged, written, failed, refused };
    // Stores the records of the parts that differ from the last written, with the kept answer
    // of the request that changed them (keptKey; none when empty), in one transaction.
    // A change that tracked what it changed (changes) compares and writes only those records and
    // the rest of their parts, and of the parts it named whole (RecordChanges::touchPart).
    Saved save(const Fakes &fakes, const QString &baseUrl, const QString &keptKey = {}, int parts = allSections,
               const RecordChanges *changes = nullptr);
    // The field of the value of the wrong type the last save refused.
    QString refusedField() const { return m_refusedField; }
    // Puts the fakes back to the state last written, undoing what could not be saved.
    void undo(const Fakes &fakes);
    // An older service's files were read: the next save stores them in the database.
    bool importing() const { return m_importing; }
    // The record rows written or deleted since the store was made: for tests and benchmarks.
    qint64 rowsWritten() const { return m_rowsWritten; }
    // The records built and compared with the rows written, since the store was made.
    qint64 recordsCompared() const { return m_recordsCompared; }
    // Tests: the room a copy of the database finds beside it, in bytes, a larger copy failing as
    // on a full disk; negative: the disk's own.
    static void setCopyRoomForTesting(qint64 bytes);
    // Every commit so far is in the database file itself: for tests.
    bool logCaughtUp() const { return !m_checkpoints || m_checkpoints->caughtUp(); }

private:
    struct Row {
        qint64 pos = 0;
        QJsonValue value;
    };
    // By family, then id.
    using Rows = QHash<QString, QHash<QString, Row>>;

    static QJsonObject snapshot(const Fakes &fakes, const QString &baseUrl, int parts = allSections);
    void apply(const QJsonObject &stored, const Fakes &fakes);
    bool saveMedia(const Fakes &fakes);
    Loaded loadLegacy(const Fakes &fakes, const QString &baseUrl, QString *message);
    Loaded loadDatabase(const Fakes &fakes, const QString &baseUrl, QString *message);
    void loadMedia(const Fakes &fakes);
    // Why a stored state cannot be read at all (its format, a part, a list or map of records of
    // another type): empty when it can. Its records' values are checked one by one.
    QString checkState(const QJsonObject &stored) const;
    void loadKeptAnswers(KeptAnswers &kept, const QString &storedBase, const QString &baseUrl,
                         const QJsonObject &newest, QString *message);
    // *diskFault: it failed through the disk or the system, not through what the file holds.
    bool openDatabase(QString *error, bool *diskFault = nullptr);
    // Checkpointed first unless it is to be set aside as it is.
    void closeDatabase(bool checkpoint = true);
    // Sets a file aside as "<name>.broken-<time>": false when it cannot be.
    static bool setAside(const QString &path, const QDateTime &now, QString *aside);

    QString m_folder;
    QString m_connection;
    std::unique_ptr<LogCheckpoints> m_checkpoints;
    std::unique_ptr<QLockFile> m_lock;
    const StoredForms *m_forms;
    QString m_refusedField;
    Rows m_written;
    QSet<QString> m_mediaWritten;
    // Nothing was read from the database: the first save replaces all it holds.
    bool m_replaceAll = true;
    // The older service's files were read: renamed once the first save has stored them.
    bool m_importing = false;
    qint64 m_legacySaves = 0;
    qint64 m_rowsWritten = 0;
    qint64 m_recordsCompared = 0;
};
