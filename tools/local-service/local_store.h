#pragma once

#include <QJsonObject>
#include <QLockFile>
#include <QSet>
#include <QString>
#include <memory>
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

// Keeps the local service's whole state in one folder: "state.json" (written whole, atomically,
// after every request that changed it), the kept answers of keyed writes in "kept-answers.jsonl"
// and the uploaded media under "media/". A lock file keeps a second service off the folder.
//
// The kept answers are a journal: a write's answer is appended, one line, in the save of its
// change, so a save costs the same however many are kept. Each line names the save it belongs
// to and state.json names the last save written; the line goes to disk first, so a line whose
// save never landed is dropped at load. state.json also names the newest answer kept, so a
// journal emptied or cut short is told from one whose answers all expired. The journal is
// written afresh at load and, once its oldest line has expired, at most once every compactEveryMs.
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

    explicit LocalStore(QString folder);
    ~LocalStore();

    QString folder() const { return m_folder; }
    QString stateFile() const;
    QString keptAnswersFile() const;
    static constexpr qint64 compactEveryMs = 60LL * 60 * 1000;

    // Makes the folder and takes its lock; false, with the reason in *error, when another
    // service holds it or the folder cannot be made.
    bool lock(QString *error);

    enum class Loaded { nothing, restored, broken, refused };
    // Reads the stored state into the fakes. Nothing stored leaves them as they are; a file that
    // cannot be read, or holds a value of another kind than the service writes there, is renamed aside (its new name in *message, with the reason) and leaves
    // them as they are too (refused when it cannot be renamed). Addresses of the service stored under another port are moved to
    // baseUrl. Damaged lines of the kept answers (one saved after the state, a journal lacking
    // the newest answer the state names) are left out, a line dated ahead of the clock is
    // counted from now; either way the journal is copied aside and *message says so, the state
    // restored all the same.
    Loaded load(const Fakes &fakes, const QString &baseUrl, QString *message);

    // Deletes the stored media files, for a state that starts without the stored one: their
    // ids would come again for new uploads.
    void dropMedia();

    enum class Saved { unchanged, written, failed };
    // Writes the state now when it differs from the last written, with the kept answer of the
    // request that changed it (keptKey; none when empty) in the same save.
    Saved save(const Fakes &fakes, const QString &baseUrl, const QString &keptKey = {});
    // Puts the fakes back to the state last written, undoing what could not be saved.
    void undo(const Fakes &fakes);

private:
    QJsonObject snapshot(const Fakes &fakes, const QString &baseUrl) const;
    void apply(const QJsonObject &stored, const Fakes &fakes);
    bool saveMedia(const Fakes &fakes);
    // The kept answers: the stored ones at load (the line of a save that never landed dropped,
    // damaged ones reported in *message; `newest` is the newest the state names), appending one,
    // cutting off what a failed save appended, and writing them afresh (all but `except`).
    void loadKeptAnswers(KeptAnswers &kept, const QString &storedBase, const QString &baseUrl,
                         const QJsonObject &newest, QString *message);
    bool appendKept(const QJsonObject &entry);
    bool trimKeptAnswers();
    bool compactKeptAnswers(const KeptAnswers &kept, const QString &except = {});

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QJsonObject m_written;
    QSet<QString> m_mediaWritten;
    qint64 m_saves = 0;              // the number of the last save written
    qint64 m_keptCommitted = 0;      // the journal's length as of that save
    qint64 m_keptEnd = 0;            // its length on disk
    bool m_keptWritten = false;      // written afresh since the start
    std::optional<qint64> m_keptOldestMs;
    qint64 m_keptCompactedMs = 0;
    // The newest kept answer's key and time ("keptNewest" in state.json): as written, and as it is.
    QJsonObject m_keptNewestWritten;
    QJsonObject m_keptNewest;
};
