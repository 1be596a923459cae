#include "given_text_samples.h"

#define READ(call) [](const AppLocalizations &l) { return l.call; }

const std::vector<GivenTextSample> &givenTextSamples()
{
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
    };
    return samples;
}
