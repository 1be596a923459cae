#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// The top of the lesson detail: colour square and title, time, repeat summary and status.
class LessonDetailHeader : public QWidget {
    Q_OBJECT
public:
    struct Content {
        QColor color;
        QString title;
        QString timeText;
        // Empty: no repeat row.
        QString repeatSummary;
        bool finished = false;
        // A finish whose answer was lost and that the service does not show yet.
        bool finishUnconfirmed = false;
        // A change whose answer was lost is being confirmed.
        bool confirming = false;
    };

    explicit LessonDetailHeader(const Content &content, QWidget *parent = nullptr);
};
