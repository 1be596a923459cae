#pragma once

#include "core/calendar/appointment.h"
#include "ui/widgets/tap_area.h"

// One lesson of the month day sheet: a coloured box with its title and times.
class LessonItemWidget : public TapArea {
    Q_OBJECT
public:
    explicit LessonItemWidget(const Appointment &lesson, QWidget *parent = nullptr);

    const Appointment &lesson() const { return m_lesson; }
    QSize sizeHint() const override { return QSize(320, 60); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Appointment m_lesson;
    bool m_done;
};
