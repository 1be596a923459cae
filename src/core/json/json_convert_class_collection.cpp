/*
 * Fills the registry of record names that decides which types a reply may become. The constructor
 * runs add() for one type after another, and add() appends the type's name unless the list holds
 * it already. JsonConvert looks a name up before calling the record's fromJson: a missing one ends
 * in an "unimplemented" line for a single value and in "not found" for a list. Fields read through
 * JsonFieldReader meet the same test.
 */
#include "core/json/json_convert_class_collection.h"

#include "core/bean/account/check_version_entity.h"
#include "core/bean/account/login_response_entity.h"
#include "core/bean/account/user_info_entity.h"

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

#include "core/bean/member/new_member_entity.h"
#include "core/bean/payment/consume_income_detail_entity.h"
#include "core/bean/payment/member_sign_item_entity.h"
#include "core/bean/payment/payment_record_entity.h"
#include "core/bean/payment/statistics_data_entity.h"
#include "core/bean/payment/statistics_data_except_date_times.h"
#include "core/bean/payment/statistics_data_member_statistics.h"
#include "core/bean/payment/statistics_response_v2_entity.h"
#include "core/bean/payment/statistics_response_v3_entity.h"

// add() reads T::typeName, so the full declaration of a record must be included above. That name
// must equal what jsonTypeName gives for the type, since lookups use the latter.
JsonConvertClassCollection::JsonConvertClassCollection()
{
    // One add<Record>() per registered record, in the order list types are looked up.
    add<UserInfoEntity>();
    add<LoginResponseEntity>();
    add<CheckVersionEntity>();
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
    add<ConsumeIncomeDetailEntity>();
    add<MemberSignItemEntity>();
    add<NewMemberEntity>();
    add<PaymentRecordEntity>();
    add<StatisticsDataEntity>();
    add<StatisticsDataExceptDateTimes>();
    add<StatisticsDataMemberStatistics>();
    add<StatisticsResponseV2Entity>();
    // A record used inside another needs its own entry too: without one, a list field holding it
    // would raise and fail the record around it.
    add<StatisticsResponseV2PaymentStatistics>();
    add<StatisticsResponseV2MemberStatistics>();
    add<StatisticsResponseV3Entity>();
    add<StatisticsResponseV3MemberStatistics>();
    add<StatisticsResponseV3PaymentStatistics>();
    add<StatisticsResponseV3LessonMemberData>();
}
