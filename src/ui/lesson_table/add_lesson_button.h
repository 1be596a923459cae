#pragma once

#include "ui/widgets/tap_area.h"

// The round accent button over the calendar that adds a lesson.
class AddLessonButton : public TapArea {
    Q_OBJECT
public:
    static constexpr int diameter = 56;
    // Room around the disc for its shadow.
    static constexpr int shadowRoom = 10;

    explicit AddLessonButton(QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(diameter + 2 * shadowRoom, diameter + 2 * shadowRoom); }

protected:
    void paintEvent(QPaintEvent *event) override;
};
