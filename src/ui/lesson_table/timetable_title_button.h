#pragma once

#include "ui/widgets/tap_area.h"

// The month title of the timetable's bar with its drop-down arrow; a click opens the picker.
class TimetableTitleButton : public TapArea {
    Q_OBJECT
public:
    explicit TimetableTitleButton(QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};
