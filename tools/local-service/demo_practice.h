#pragma once

class Clock;
class FakeAccountApi;
class FakeDeviceApi;
class FakeLessonApi;
class FakeMemberApi;
class FakeNoteApi;
class FakePracticeApi;
class FakeRecruitApi;
class FakeStudentLessonApi;

// The practice the demo number opens, around the clock's date.
namespace DemoPractice {
// The demo account's number; any other number opens a practice of its own.
inline constexpr char mobile[] = "13812345678";

struct Fakes {
    FakeDeviceApi &devices;
    FakePracticeApi &practice;
    FakeLessonApi &timetable;
    FakeMemberApi &members;
    FakeNoteApi &notes;
    FakeRecruitApi &recruit;
    FakeStudentLessonApi &studentLessons;
};
void fill(const Fakes &fakes, const Clock &clock);
} // namespace DemoPractice
