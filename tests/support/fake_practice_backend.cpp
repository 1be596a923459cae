/*
 * Starts the service, then builds the fakes in the order they depend on each other: devices before
 * the fakes that check sessions through it, lessons and members before whatever is wired to them.
 * A service that cannot listen ends the test process.
 */
#include "fake_practice_backend.h"

FakePracticeBackend::FakePracticeBackend()
{
    if (!service.start())
        qFatal("the test service cannot listen");
    devices = std::make_unique<FakeDeviceApi>(service);
    config = std::make_unique<FakeConfigApi>(service);
    account = std::make_unique<FakeAccountApi>(service, *devices);
    practice = std::make_unique<FakePracticeApi>(service, *devices);
    lessons = std::make_unique<FakeLessonApi>(service, *devices);
    members = std::make_unique<FakeMemberApi>(service, *devices);
    lessons->setMembers(members.get());
    // The practice's own student array is still empty here, so this only switches the source of
    // the student list.
    practice->connectMembers(*members);
    notes = std::make_unique<FakeNoteApi>(service, *devices);
    recruit = std::make_unique<FakeRecruitApi>(service, *devices);
    recruit->setMembers(members.get());
    studentLessons = std::make_unique<FakeStudentLessonApi>(service, *devices, *lessons);
}
