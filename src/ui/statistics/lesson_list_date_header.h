#pragma once

#include <QColor>
#include <QDate>
#include <QWidget>

// The day header of the statistics lesson list: a dot in the group's colour, the day and its
// weekday, and a pill counting the day's lessons. The pinned copy casts a shadow while lessons
// scroll under it.
class LessonListDateHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int headerHeight = 40;

    explicit LessonListDateHeader(QWidget *parent = nullptr);
    void setGroup(const QDate &day, int count, const QColor &color);
    void setCoversContent(bool covers);

    QDate day() const { return m_day; }
    int count() const { return m_count; }
    QColor color() const { return m_color; }
    QString dayText() const;
    QString weekdayText() const;
    QString pillText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QDate m_day;
    int m_count = 0;
    QColor m_color;
    bool m_covers = false;
};
