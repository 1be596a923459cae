#pragma once

#include "fake_practice_api.h"

class FakeLessonApi;
class FakeMemberApi;

// The practice's figures follow its own records: the statistics' attendance comes from the
// students of the finished lessons, the income from the students' payments and plans.
namespace PracticeFigures {
void update(const FakeLessonApi &timetable, const FakeMemberApi &members, FakePracticeApi::Data &figures);
} // namespace PracticeFigures
