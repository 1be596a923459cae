// Shows the assistant's cards and sheets, for looking at them by hand:
//   ai_schedule_demo cards|editor|picker [dark] [WIDTHxHEIGHT] [--grab FILE.png]
#include "core/bean/ai/ai_lesson_action_v2.h"
#include "core/bean/ai/ai_schedule_draft_v2.h"
#include "core/service/storage_service.h"
#include "test_env.h"
#include "ui/ai_schedule/ai_lesson_action_card.h"
#include "ui/ai_schedule/ai_schedule_draft_card.h"
#include "ui/ai_schedule/ai_schedule_draft_editor.h"
#include "ui/ai_schedule/ai_schedule_member_picker.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_typography.h"

#include <QApplication>
#include <QJsonDocument>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QJsonObject aiScheduleDemoJson(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QString aiScheduleDemoStart(int day, int hour)
{
    return QString::number(QDateTime(QDate(2026, 1, day), QTime(hour, 0)).toMSecsSinceEpoch());
}

AiScheduleDraftV2 aiScheduleDemoDraft(const QString &status)
{
    return AiScheduleDraftV2::fromJson(aiScheduleDemoJson(QStringLiteral(R"({
        "draftId": "d1", "status": "%1", "canConfirm": true,
        "members": [{"id": "10001", "name": "张三"}, {"id": "10002", "name": "张三"}],
        "memberSlots": [{"slotId": "s1", "inputName": "李雷", "memberCandidates": [
            {"id": "c1", "name": "李雷", "tags": ["初二"]}, {"id": "c2", "name": "李雷", "tags": ["高一"]}]}],
        "title": "钢琴一对二进阶课程（周末班）", "scheduleName": "默认课表",
        "startTime": %2, "durationMinutes": 90, "lessonHour": "1.5", "reminderMinutes": 30,
        "fieldSources": {"memberIds": "USER", "title": "HISTORY", "durationMinutes": "SYSTEM"},
        "missingFields": ["MEMBER"],
        "warnings": [{"code": "CONFLICT", "message": "该时间段与《数学辅导》有冲突，请确认是否仍要创建。"}]
    })").arg(status, aiScheduleDemoStart(10, 10))));
}

QWidget *aiScheduleDemoCards()
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    AiScheduleDraftCard::Callbacks all;
    all.onChooseCandidate = [](const AiMemberV2 &) {};
    all.onChooseSlotCandidate = [](const AiDraftMemberSlotV2 &, const AiMemberV2 &) {};
    all.onChooseSlotMember = [](const AiDraftMemberSlotV2 &) {};
    all.onChooseMembers = [] {};
    all.onEdit = [] {};
    all.onConfirm = [] {};
    all.onRetry = [] {};
    all.onViewCreatedLesson = [] {};
    layout->addWidget(new AiScheduleDraftCard(aiScheduleDemoDraft(QStringLiteral("DRAFT")), {}, all));
    AiScheduleDraftCard::Flags confirming;
    confirming.isConfirming = true;
    layout->addWidget(new AiScheduleDraftCard(
        AiScheduleDraftV2::fromJson(aiScheduleDemoJson(QStringLiteral(R"({"draftId": "d2", "status": "DRAFT",
            "canConfirm": true, "members": [{"id": "1", "name": "王五"}], "title": "数学", "startTime": %1,
            "durationMinutes": 60, "lessonHour": "1"})").arg(aiScheduleDemoStart(11, 15)))), confirming, all));
    layout->addWidget(new AiScheduleDraftCard(aiScheduleDemoDraft(QStringLiteral("CONFIRMED")), {}, all));
    layout->addWidget(new AiScheduleDraftCard(aiScheduleDemoDraft(QStringLiteral("EXPIRED")), {}, all));
    AiLessonActionCard::Callbacks actions{[] {}, [] {}};
    const QString action = QStringLiteral(R"({"actionId": "7", "title": "钢琴课", "member": {"id": "1", "name": "张三"},
        "startTime": %1, "proposedStartTime": %2, "actionType": "%3", "status": "%4", "canConfirm": true,
        "currentMemberState": 0, "proposedLessonState": 1, "proposedMemberState": 0, "proposedReason": "请假"})");
    for (const auto &[type, status] : {std::pair{"COMPLETE", "PENDING"}, {"RESCHEDULE", "PENDING"},
                                       {"COMPLETE", "CONFIRMED"}, {"CANCEL", "EXPIRED"}})
        layout->addWidget(new AiLessonActionCard(
            AiLessonActionV2::fromJson(aiScheduleDemoJson(action.arg(aiScheduleDemoStart(10, 10), aiScheduleDemoStart(12, 16),
                                                                     QLatin1String(type), QLatin1String(status)))),
            false, actions));
    auto *scroll = new QScrollArea;
    scroll->setWidget(column);
    scroll->setWidgetResizable(true);
    AppTheme::setLook(scroll, Look::clearScroll);
    return scroll;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString which = args.value(1, QStringLiteral("cards"));
    AppTypography::install(app, QStringLiteral("zh"));
    AppTheme::apply(app, args.contains(QStringLiteral("dark")));
    TestEnv::putFreshStorage();

    QSize size(1280, 800);
    for (const QString &arg : args)
        if (arg.contains(u'x') && arg.at(0).isDigit())
            size = QSize(arg.section(u'x', 0, 0).toInt(), arg.section(u'x', 1, 1).toInt());
    QWidget window;
    window.setProperty("surface", true);
    window.setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    window.resize(size);
    if (which == QLatin1String("cards"))
        layout->addWidget(aiScheduleDemoCards());
    window.show();
    if (which == QLatin1String("editor"))
        AiScheduleDraftEditor::open(&window, aiScheduleDemoDraft(QStringLiteral("DRAFT")),
                                    [](QJsonObject) -> QCoro::Task<bool> { co_return false; }, [] {});
    if (which == QLatin1String("picker")) {
        QList<AiMemberV2> offered;
        for (int i = 0; i < 14; ++i)
            offered << AiMemberV2(QString::number(10001 + i), i < 2 ? QStringLiteral("张三") : QStringLiteral("学员%1").arg(i));
        AiScheduleMemberPicker::open(&window, aiScheduleDemoDraft(QStringLiteral("DRAFT")), offered,
                                     [](QStringList) -> QCoro::Task<void> { co_return; });
    }
    const int grab = int(args.indexOf(QStringLiteral("--grab")));
    if (grab > 0) {
        const QString file = args.value(grab + 1);
        QTimer::singleShot(400, &app, [&window, file] {
            window.grab().save(file);
            QApplication::quit();
        });
    }
    return app.exec();
}
