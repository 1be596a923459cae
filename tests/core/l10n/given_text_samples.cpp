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
    };
    return samples;
}
