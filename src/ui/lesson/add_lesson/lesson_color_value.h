#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

// The value of a lesson form's colour row: the palette name (none for a colour outside the
// palette) beside a small swatch of the colour.
class LessonColorValue : public QWidget {
    Q_OBJECT
public:
    explicit LessonColorValue(QWidget *parent = nullptr);

    void setColor(const QColor &color, const QString &name);
    QColor color() const;

private:
    QLabel *m_name;
    QWidget *m_swatch;
};
