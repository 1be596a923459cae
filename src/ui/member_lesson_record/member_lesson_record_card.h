#pragma once

#include "core/bean/lesson/lesson_record_entity.h"
#include "ui/widgets/tap_area.h"

#include <QColor>

// One past lesson of the student as a card that opens the lesson: a stripe in the lesson's
// colour, the title and the signed badge, the time, and what the lesson cost.
class MemberLessonRecordCard : public TapArea {
    Q_OBJECT
public:
    explicit MemberLessonRecordCard(const LessonRecordEntity &record, QWidget *parent = nullptr);

    QColor stripeColor() const { return m_stripe; }

    static bool isSigned(const LessonRecordEntity &record) { return record.state.value_or(0) == 1; }
    // "-1.5 课时", "订阅" or "原因：请假", as one line of text.
    static QString billingText(const LessonRecordEntity &record);
    // The deducted hours with one decimal, halves away from zero: "2.0", "0.0".
    static QString reduceHourText(const LessonRecordEntity &record);
    // The hour unit with its leading blank in the language of the texts.
    static QString hourUnit();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_stripe;
};
