#pragma once

#include "core/bean/lesson/lesson_member_state_entity.h"
#include "core/bean/member/member.h"
#include "ui/dialog/dialog_card.h"

#include <QCoro/QCoroTask>
#include <QVariantMap>
#include <optional>

class Clock;
class LessonStudentDetailLogic;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace LessonStudentSheetParts {
class BillingToggle;
class LimitBar;
class ReasonChip;
class SignSwitch;
class StatusDisc;
class StepperButton;
class TintBand;
} // namespace LessonStudentSheetParts

// One student of the lesson in a card over the window: the student's hours, the plan of the
// lesson day, the hours to deduct and the billing, and for a finished lesson the attendance
// and the absence reason. It edits a copy of the record and closes with a result map
// ({"operation": 0} to remove the student, {"operation": 1, ...} with the edited values) or
// with nothing.
class LessonStudentDetailBottomSheet : public DialogCard {
    Q_OBJECT
public:
    static constexpr int maxWidth = 440;

    LessonStudentDetailBottomSheet(LessonMemberStateEntity student, bool isFinish, qint64 lessonStartMs,
                                   const Clock &clock, QWidget *parent = nullptr);

    LessonStudentDetailLogic *logic() const { return m_logic; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

    // Opens the sheet over context's window with a copy of the record; completes with the
    // result map, or nothing. Opening the profile closes it with nothing.
    static QCoro::Task<std::optional<QVariantMap>> show(QWidget *context, LessonMemberStateEntity student,
                                                        bool isFinish, qint64 lessonStartMs);

Q_SIGNALS:
    void finished(const QVariantMap &result);
    void cancelled();
    void profileRequested(const Member &member);

private:
    QWidget *buildHeader();
    QWidget *buildBanner();
    QWidget *buildReasonSection();
    QWidget *buildStatsCard();
    QWidget *buildDeductCard();
    QWidget *buildLimitReachedCard();
    QWidget *buildSubscriptionActiveCard();
    QWidget *buildSubscriptionSimpleCard();
    QWidget *buildSubscriptionHint();
    QWidget *buildBottomButtons();
    void refresh();
    void refreshBanner();
    void refreshFigures();
    void refreshSubscription();
    void openProfile();

    LessonStudentDetailLogic *m_logic;
    QWidget *m_header;
    QScrollArea *m_scroll;
    QWidget *m_body;
    QWidget *m_bottom;

    LessonStudentSheetParts::TintBand *m_banner;
    LessonStudentSheetParts::StatusDisc *m_statusDisc = nullptr;
    QLabel *m_statusTitle = nullptr;
    LessonStudentSheetParts::SignSwitch *m_signSwitch = nullptr;
    QLabel *m_finishInfo = nullptr;

    QWidget *m_reasonSection;
    QList<LessonStudentSheetParts::ReasonChip *> m_reasonChips;
    QLineEdit *m_remark = nullptr;

    QLabel *m_billingLabel;
    LessonStudentSheetParts::BillingToggle *m_billingToggle;

    QWidget *m_activeCard = nullptr;
    QVBoxLayout *m_activeCardBox;
    QWidget *m_hint;
    QWidget *m_simpleCard;
    QWidget *m_limitCard;
    QLabel *m_limitTitle = nullptr;
    QLabel *m_limitText = nullptr;

    QWidget *m_statsCard;
    QLabel *m_statTotal = nullptr;
    QLabel *m_statDone = nullptr;
    QLabel *m_statRemain = nullptr;
    QWidget *m_deductCard;
    QLabel *m_deductTitle = nullptr;
    QLabel *m_afterRemain = nullptr;
    LessonStudentSheetParts::StepperButton *m_minus = nullptr;
    LessonStudentSheetParts::StepperButton *m_plus = nullptr;
    QLineEdit *m_hours = nullptr;

    QPushButton *m_confirm = nullptr;
};
