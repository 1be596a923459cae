#include "core/json/json_convert_class_collection.h"

#include "core/bean/lesson/first_load_lesson_entity.h"
#include "core/bean/lesson/home_normal_lesson_entity.h"
#include "core/bean/lesson/home_normal_lesson_except_datetime.h"
#include "core/bean/lesson/home_normal_lesson_lessons.h"
#include "core/bean/lesson/lesson_detail_entity.h"
#include "core/bean/lesson/lesson_member_state_entity.h"
#include "core/bean/lesson/lesson_record_entity.h"
#include "core/bean/lesson/new_lesson_entity.h"
#include "core/bean/lesson/test_lesson_entity.h"
#include "core/bean/lesson/update_lesson_entity.h"
#include "core/bean/lesson/update_lesson_student_state_entity.h"

JsonConvertClassCollection::JsonConvertClassCollection()
{
    // One add<Record>() per registered record, in the order list types are looked up.
    add<FirstLoadLessonEntity>();
    add<HomeNormalLessonEntity>();
    add<HomeNormalLessonExceptDatetime>();
    add<HomeNormalLessonLessons>();
    add<LessonDetailEntity>();
    add<LessonMemberStateEntity>();
    add<LessonRecordEntity>();
    add<NewLessonEntity>();
    add<TestLessonEntity>();
    add<UpdateLessonEntity>();
    add<UpdateLessonStudentStateEntity>();
}
