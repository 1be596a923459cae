#pragma once

#include "fake_account_api.h"
#include "fake_config_api.h"
#include "fake_device_api.h"
#include "fake_lesson_api.h"
#include "fake_member_api.h"
#include "fake_note_api.h"
#include "fake_practice_api.h"
#include "fake_recruit_api.h"
#include "fake_student_lesson_api.h"
#include "test_service.h"

#include <memory>

// A whole practice behind the loopback service: every fake the app's screens talk to, started
// and wired to one another (lessons, the practice's figures and recruiting read the students).
// Made and destroyed on the thread the service answers on.
struct FakePracticeBackend {
    TestService service;
    std::unique_ptr<FakeDeviceApi> devices;
    std::unique_ptr<FakeConfigApi> config;
    std::unique_ptr<FakeAccountApi> account;
    std::unique_ptr<FakePracticeApi> practice;
    std::unique_ptr<FakeLessonApi> lessons;
    std::unique_ptr<FakeMemberApi> members;
    std::unique_ptr<FakeNoteApi> notes;
    std::unique_ptr<FakeRecruitApi> recruit;
    std::unique_ptr<FakeStudentLessonApi> studentLessons;

    FakePracticeBackend();
};
