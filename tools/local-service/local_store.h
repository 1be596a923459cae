#pragma once

#include <QJsonObject>
#include <QLockFile>
#include <QSet>
#include <QString>
#include <memory>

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
// after every request that changed it) and the uploaded media under "media/". A lock file
// keeps a second service off the folder.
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

    // Makes the folder and takes its lock; false, with the reason in *error, when another
    // service holds it or the folder cannot be made.
    bool lock(QString *error);

    enum class Loaded { nothing, restored, broken, refused };
    // Reads the stored state into the fakes. Nothing stored leaves them as they are; a file that
    // cannot be read, or holds a value of another kind than the service writes there, is renamed aside (its new name in *message, with the reason) and leaves
    // them as they are too (refused when it cannot be renamed). Addresses of the service stored under another port are moved to
    // baseUrl.
    Loaded load(const Fakes &fakes, const QString &baseUrl, QString *message);

    // Deletes the stored media files, for a state that starts without the stored one: their
    // ids would come again for new uploads.
    void dropMedia();

    // Whether the practice differs from the state last written, the kept answers left aside.
    bool changed(const Fakes &fakes, const QString &baseUrl) const;
    // Writes the state now when it differs from the last written; false when writing failed.
    bool save(const Fakes &fakes, const QString &baseUrl);
    // Puts the fakes back to the state last written, undoing what could not be saved.
    void undo(const Fakes &fakes);

private:
    QJsonObject snapshot(const Fakes &fakes, const QString &baseUrl) const;
    void apply(const QJsonObject &stored, const Fakes &fakes);
    bool saveMedia(const Fakes &fakes);

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QJsonObject m_written;
    QSet<QString> m_mediaWritten;
};
