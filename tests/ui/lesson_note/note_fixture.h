/*
 * Sets up what a note test needs and takes it down again: a running service with fakes for
 * devices, lessons and notes, fresh storage holding a session token, and test objects registered
 * in the service locator. A test makes one fixture, starts its controller with arguments(), and
 * reads the outcome from the service log, the notes fake or the overlay's events. The locator and
 * the dialog hooks are shared by the whole process, so only one fixture may exist at a time, and
 * the controller should be gone before it is.
 */
#pragma once

// Lesson notes over the loopback service: a signed-in device, the account's timetable and
// notes, a recording overlay, and the dialogs answering from their test seams.
#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/bean/lesson/lesson_member_state_entity.h"
#include "core/http/request_client.h"
#include "core/service/loading_overlay.h"
#include "core/service/new_lesson_date_source.h"
#include "core/service/storage_service.h"
#include "fake_device_api.h"
#include "fake_lesson_api.h"
#include "fake_note_api.h"
#include "recording_overlay.h"
#include "test_env.h"
#include "test_service.h"
#include "ui/dialog/app_dialog.h"
#include "ui/lesson/lesson_note/lesson_note_logic.h"
#include "ui/lesson/lesson_note/note_unsaved_dialog.h"

#include <QTemporaryDir>

// The service is declared first and so destroyed last, after the fakes that were built on it.
struct NoteFixture {
    std::unique_ptr<TestService> service = std::make_unique<TestService>();
    std::unique_ptr<FakeDeviceApi> devices;
    std::unique_ptr<FakeLessonApi> lessons;
    std::unique_ptr<FakeNoteApi> notes;
    std::shared_ptr<StorageService> storage;
    std::shared_ptr<RecordingOverlay> overlay = std::make_shared<RecordingOverlay>();
    std::shared_ptr<NewLessonDateSource> cache = std::make_shared<NewLessonDateSource>();
    QTemporaryDir files;

    NoteFixture()
    {
        // Ends the whole process: a QVERIFY here would only leave the constructor, and the test
        // would go on without a service.
        if (!service->start())
            qFatal("the test service cannot listen");
        devices = std::make_unique<FakeDeviceApi>(*service);
        lessons = std::make_unique<FakeLessonApi>(*service, *devices);
        notes = std::make_unique<FakeNoteApi>(*service, *devices);
        RequestClient::instance().setBaseAddressForTesting(service->baseUrl());
        // The upload client reads the configured address.
        qputenv("KESTROVA_API_BASE", service->baseUrl().toUtf8());
        storage = TestEnv::putFreshStorage();
        const QString token = devices->addSession(QStringLiteral("本机"), QStringLiteral("linux"), 0);
        TestEnv::await(storage->setString(FramePrefs::userToken, token));
        // Registered as LoadingOverlay rather than under its own type, so a lookup of the base
        // type finds the recorder.
        ServiceLocator::instance().put<LoadingOverlay>(overlay);
        ServiceLocator::instance().put(cache);
        AppDialog::resetForTesting();
        NoteUnsavedDialog::resetForTesting();
    }
    // Runs before the members are destroyed, so the locator lets go of its pointers while the
    // service and fakes still exist.
    ~NoteFixture()
    {
        AppDialog::resetForTesting();
        NoteUnsavedDialog::resetForTesting();
        ServiceLocator::instance().clear();
    }

    static LessonMemberStateEntity student(const QString &memberId, const QString &name, QRgb color = 0xFF4CAF50)
    {
        LessonMemberStateEntity state;
        // An empty id becomes no id at all, which gives a feedback row that saving skips.
        state.memberId = memberId.isEmpty() ? std::nullopt : std::optional(memberId);
        state.name = name;
        // Stored as decimal text: the default 0xFF4CAF50 becomes 4283215696.
        state.color = QString::number(color);
        return state;
    }
    static QVariantMap arguments(const QString &lessonId, const QList<LessonMemberStateEntity> &students,
                                 const QString &legacyNote = {})
    {
        return {{QStringLiteral("lessonId"), lessonId},
                {QStringLiteral("lessonTitle"), QStringLiteral("钢琴课")},
                {QStringLiteral("lessonTimeStr"), QStringLiteral("2024年5月15日周三 · 下午 03:00 ～ 04:30")},
                {QStringLiteral("students"), QVariant::fromValue(students)},
                {QStringLiteral("legacyNote"), legacyNote},
                {QStringLiteral("isPatternLesson"), false}};
    }
    // A picture or video on this machine, as the picker would hand it over.
    LessonNoteLogic::MediaRef localItem(const QString &section, int mediaType)
    {
        // Counted up before use, so the names run clip-1.bin, clip-2.bin and no two items of a
        // fixture share a file.
        const QString path = files.filePath(QStringLiteral("clip-%1.bin").arg(++m_files));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(4096, 'x'));
        auto item = std::make_shared<LessonNoteMediaItem>();
        item->section = section;
        item->mediaType = mediaType;
        item->localPath = path;
        return item;
    }
    // Keeps the messages in order with their prefix, such as error: or toast:, and drops the
    // loading and dismiss events.
    QStringList toasts() const
    {
        QStringList shown;
        for (const QString &event : overlay->events)
            if (!event.startsWith(QStringLiteral("loading:")) && event != QStringLiteral("dismiss"))
                shown << event;
        return shown;
    }

private:
    int m_files = 0;
};
