/*
 * Holds a table of localized texts, each row pairing a getter call on AppLocalizations with the
 * exact wording expected in Simplified Chinese, Traditional Chinese, English, Japanese and Korean,
 * in that order. Building the table reads no text: a row stores a small function that makes its
 * call only when handed a localizations object, so one row can serve all five languages. The rows
 * are grouped by area of the app and mix plain texts with ones that take numbers or strings. The
 * table is built once and shared read-only by its callers.
 */
#include "given_text_samples.h"

// Wraps a getter call in a lambda, so the call and its arguments are evaluated when the sample is
// read, not when the table is built. The argument is pasted straight after "l.", so it must be a
// member call complete with its parentheses: READ(appName()) becomes a lambda returning
// l.appName(). Commas inside those parentheses do not split the macro's argument, which lets
// settingCancelStep(1, 3) pass as one. The lambda captures nothing, so a call can use literals but
// no local variables.
#define READ(call) [](const AppLocalizations &l) { return l.call; }

// Gives the same vector on every call, filled the first time through. The name at the start of a
// row is typed by hand apart from the call inside READ, and the compiler does not compare them, so
// renaming or copying a row means changing both. The five texts are told apart by position alone:
// two swapped languages still compile.
const std::vector<GivenTextSample> &givenTextSamples()
{
    // Initialised once, even if several threads arrive together. Spaces at either end belong to a
    // text, as in " hrs" or "You have ", so trimming one changes the sample. Arguments may land in
    // a different order by language: lessonSubUnitRemaining given "2" and "P" puts P first in
    // Chinese but reads "2 left this P" in English. Some texts do not show the number passed:
    // scheduleLimitToast(99) is expected to say 20, memberTagsLimitToast(9) to say 5,
    // lessonHourUnitPrice(35) to say 0, and settingCancelStep(1, 3) to read "Step 2 of 2".
    // Changing such an argument therefore calls for no matching edit in the texts.
    static const std::vector<GivenTextSample> samples = {
        // Common texts and errors
        {"commonLessonHourUnitSuffix", READ(commonLessonHourUnitSuffix()), u" 课时", u" 課時", u" hrs", u" 時間", u" 시간"},
        {"commonDateRangeTo", READ(commonDateRangeTo()), u" 至 ", u" 至 ", u" to ", u" から ", u" 로 "},
        {"commonQuoteOpen", READ(commonQuoteOpen()), u"「", u"「", u"“", u"“", u"“"},
        {"commonMinuteUnit", READ(commonMinuteUnit()), u"分钟", u"分鐘", u"min", u"分", u"분량"},
        {"commonShareFailed", READ(commonShareFailed(QStringLiteral("x"))), u"分享失败：x", u"分享失敗：x", u"Share failed: x", u"共有失敗: x", u"공유 실패: x"},
        {"appName", READ(appName()), u"晴舟", u"晴舟", u"Kestrova", u"Kestrova", u"Kestrova"},
        // Navigation, exports and notices
        {"drawerSubtitle", READ(drawerSubtitle(3)), u"个人教师 · 3 学员", u"個人教師 · 3 學員", u"Personal tutor · 3 students", u"個人家庭教師 ·3 学生たち", u"개인 튜터 · 3 학생들"},
        {"drawerAvatarFallback", READ(drawerAvatarFallback()), u"师", u"師", u"T", u"T", u"T"},
        {"exportConsumed", READ(exportConsumed(QStringLiteral("4.5"))), u"共消耗了4.5课时", u"共消耗了4.5課時", u"Consumed 4.5 hrs in total", u"合計消費時間 4.5", u"총 4.5 시간을 소비했다"},
        {"exportCustomCountWithN", READ(exportCustomCountWithN(7)), u"自定义(7次)", u"自訂(7次)", u"Custom (7)", u"カスタム (7)", u"커스텀 (7)"},
        {"exportFileNameSuffix", READ(exportFileNameSuffix()), u"课程记录", u"課程記錄", u"lesson_records", u"lesson_records", u"lesson_records"},
        // Settings and the mine tab
        {"settingDarkModeCurrent", READ(settingDarkModeCurrent(QStringLiteral("M"))), u"当前：M", u"目前：M", u"Current: M", u"現在: M", u"현재: M"},
        {"settingCancelFinalDesc", READ(settingCancelFinalDesc(QStringLiteral("K"))), u"请在下方输入框输入「K」，\n以最终确认你的选择", u"請在下方輸入框輸入「K」，\n以最終確認你的選擇", u"Type 「K」 below to confirm", u"以下に「K」を入力して確認", u"아래에 「K」를 입력해 확인"},
        {"settingCancelConfirmCountdown", READ(settingCancelConfirmCountdown(5)), u"确认注销 (5s)", u"確認註銷 (5s)", u"Delete account (5s)", u"アカウントを削除（5秒）", u"계정 삭제(5초)"},
        {"settingCancelStep", READ(settingCancelStep(1, 3)), u"第 2 步 / 共 2 步", u"第 2 步 / 共 2 步", u"Step 2 of 2", u"2 のステップ 2", u"총 2단계 중 2단계"},
        {"mineYearMonth", READ(mineYearMonth(2025, 3)), u"2025年3月", u"2025年3月", u"3/2025", u"3/2025", u"3/2025"},
        // Sign-in, agreement and feedback
        {"loginResendCountdown", READ(loginResendCountdown(60)), u"60S后可重新发送", u"60S後可重新發送", u"60s to resend", u"60 を再送", u"60초 후 재전송"},
        {"loginCodeSentTo", READ(loginCodeSentTo(QStringLiteral("138 0013 8000"))), u"验证码已发送至 138 0013 8000", u"驗證碼已發送至 138 0013 8000", u"Code sent to 138 0013 8000", u"コードを送信 138 0013 8000", u"코드 전송 138 0013 8000"},
        {"loginServiceAgreement", READ(loginServiceAgreement()), u"《晴舟服务协议》", u"《晴舟服務協議》", u"Kestrova Service Agreement", u"Kestrova サービス契約", u"Kestrova 서비스 계약서"},
        {"agreementWelcome", READ(agreementWelcome()), u"欢迎使用晴舟", u"歡迎使用晴舟", u"Welcome to Kestrova", u"Kestrovaへようこそ", u"Kestrova에 오신 것을 환영합니다"},
        // Timetable and schedules
        {"scheduleLimitToast", READ(scheduleLimitToast(99)), u"最多创建20张课表", u"最多建立20張課表", u"Maximum 20 schedules allowed", u"最大 20 スケジュール数", u"최대 20 스케줄이 허용됩니다"},
        {"scheduleDeleteTitle", READ(scheduleDeleteTitle(QStringLiteral("A"))), u"删除课表「A」？", u"刪除課表「A」？", u"Delete schedule \"A\"?", u"スケジュール「A」を削除しますか？", u"일정 \"A\"을 삭제하시겠습니까?"},
        {"tableSettingRestCountSuffix", READ(tableSettingRestCountSuffix(3)), u" 等3段", u" 等3段", u" and 3 more", u" およびさらに 3", u" 그리고 3"},
        {"tableTimeRange", READ(tableTimeRange(QStringLiteral("08:00"), QStringLiteral("22:00"))), u"08:00 至 22:00", u"08:00 至 22:00", u"08:00 to 22:00", u"08:00～22:00", u"08:00~22:00"},
        {"calendarViewWorkWeek", READ(calendarViewWorkWeek()), u"工作日", u"工作日", u"Workweek", u"平日勤務", u"근무 주"},
        // Lesson creation and repeat rules
        {"recSummaryWeekly", READ(recSummaryWeekly(2, QStringLiteral("U"), QStringLiteral("D"))), u"每 2 U 的 D 重复", u"每 2 U 的 D 重複", u"Every 2 U on D", u"2Uごと（D）", u"2U마다 D에"},
        {"recMonthlyWeekDesc", READ(recMonthlyWeekDesc(QStringLiteral("W"), QStringLiteral("D"))), u"W的D", u"W的D", u"W D", u"W D", u"W D"},
        {"weekdaySat", READ(weekdaySat()), u"周六", u"週六", u"Sat", u"サット", u"일요"},
        {"weekdaySun", READ(weekdaySun()), u"周日", u"週日", u"Sun", u"太陽", u"태양"},
        {"recTimesUnit", READ(recTimesUnit()), u"次", u"次", u"times", u"", u""},
        {"colorCaramel", READ(colorCaramel()), u"Caramel", u"Caramel", u"Caramel", u"キャラメル", u"캐러멜"},
        // Lessons, notes, sharing, detail and hours
        {"lessonStudentCountShort", READ(lessonStudentCountShort(4)), u"共 4 位", u"共 4 位", u"4 students", u"4", u"4 학생들"},
        {"lessonDeleteFinishedRefundDesc", READ(lessonDeleteFinishedRefundDesc()), u"已完成签到，删除后将按以下金额退回课时。", u"已完成簽到，刪除後將按以下金額退回課時。", u" has checked in. Deleting will refund the hours below.", u" は出席済みです。削除すると、以下のレッスン時間が返却されます。", u" 님은 출석을 완료했습니다. 삭제하면 아래 수업 시간이 반환됩니다."},
        {"noteMediaDurationError", READ(noteMediaDurationError()), u"视频需为 1–60 秒的 MP4/MOV", u"影片需為 1–60 秒的 MP4/MOV", u"Video must be a 1–60s MP4/MOV", u"動画は1〜60秒のMP4/MOVにしてください", u"영상은 1–60초 MP4/MOV여야 합니다"},
        {"posterSigninSummary", READ(posterSigninSummary(3, 1)), u"已签到3条，未签到1条", u"已簽到3條，未簽到1條", u"Checked in 3, not checked in 1", u"3 でチェック済み、1 ではチェックされていません", u"3에서 체크됨, 1에서는 체크되지 않음"},
        {"posterSlogan", READ(posterSlogan()), u"调课换时间，总是记不住？\n下载晴舟，排课没烦恼", u"調課換時間，總是記不住？\n下載晴舟，排課沒煩惱", u"Keep forgetting schedule changes?\nTry Kestrova — scheduling made easy.", u"スケジュール変更を忘れてしまいませんか？\nKestrovaなら、スケジュール管理が簡単になります。", u"일정 변경을 자꾸 잊으시나요?\nKestrova로 일정을 간편하게 관리하세요."},
        {"lessonSubUnitRemaining", READ(lessonSubUnitRemaining(QStringLiteral("2"), QStringLiteral("P"))), u"本P还可 2 次", u"本P還可 2 次", u"2 left this P", u"このPの残り：2", u"이번 P 남은 횟수: 2"},
        {"lessonHourUnitPrice", READ(lessonHourUnitPrice(35)), u"单价 0 元/课时", u"單價 0 元/課時", u"Unit price 0 ¥/hour", u"単価 0 ¥/時間", u"단가 0 ¥/시간"},
        // Students, subscriptions, tags and payments
        {"memberTotalCount", READ(memberTotalCount(12)), u"共 12 位", u"共 12 位", u"12 students", u"12", u"12 학생들"},
        {"memberTagsLimitToast", READ(memberTagsLimitToast(9)), u"每位学员最多设置5个标签", u"每位學員最多設定5個標籤", u"Max 5 tags per student", u"学生一人あたり最大 5 タグ数", u"학생당 최대 5 태그 수"},
        {"memberDeleteFailed", READ(memberDeleteFailed(QString())), u"删除失败", u"刪除失敗", u"Delete failed: ", u"削除失敗:", u"삭제 실패: "},
        {"payHoursValue", READ(payHoursValue(QStringLiteral("-"), QStringLiteral("2.5"))), u"课时 -2.5", u"課時 -2.5", u"Lessons -2.5", u"レッスン -2.5", u"수업 -2.5"},
        {"subLimitPerWeek", READ(subLimitPerWeek(3)), u"每周最多3次", u"每週最多3次", u"Up to 3 times per week", u"週に最大3まで", u"주당 최대 3까지"},
        {"pendingBookingBannerPre", READ(pendingBookingBannerPre()), u"您有 ", u"您有 ", u"You have ", u"あなたは ", u"당신은 "},
        {"unsignReasonLeave", READ(unsignReasonLeave()), u"请假", u"請假", u"On leave", u"休暇中", u"휴가 중입니다"},
        // Statistics, assistant and exports
        {"statCountUnit", READ(statCountUnit()), u" 次", u" 次", u" times", u" 回", u" "},
        {"statYuanAmount", READ(statYuanAmount(QStringLiteral("8.5"))), u"8.5 元", u"8.5 元", u"8.5 yuan", u"8.5元", u"8.5 위안"},
        {"aiMinutesBefore", READ(aiMinutesBefore(1440)), u"提前 1440 分钟", u"提前 1440 分鐘", u"1440 min before", u"1440 分前", u"1440분 전"},
        {"excelAttendanceSummary", READ(excelAttendanceSummary(9, 5, 2, 1, 1)), u"共 9 人次｜已出勤 5｜请假 2｜旷课 1｜其他未出勤 1", u"共 9 人次｜已出勤 5｜請假 2｜曠課 1｜其他未出勤 1", u"9 attendances | Attended 5 | Leave 2 | Absent 1 | Other 1", u"9 回の出席 | 出席済み 5 | 休暇 2 | 欠席 1 | その他 1", u"출석 9건 | 출석 5 | 휴가 2 | 결석 1 | 기타 1"},
    };
    // A reference is enough because the static vector outlives the call and stays until the
    // program exits. It is const and never altered after it is filled, so references to its rows
    // stay valid between calls.
    return samples;
}
