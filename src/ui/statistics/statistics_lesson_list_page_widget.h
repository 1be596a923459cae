#pragma once

#include "ui/routers/page.h"

#include <QColor>
#include <QDate>

#include <memory>

class Clock;
class LazyRowColumn;
class LessonListDateHeader;
class LessonListPageLogic;
class LoadStateLayout;
class QLabel;
class QPushButton;
class QScrollArea;

// "/statisticsLessonListPageWidget": the period's lessons of one kind grouped by day under a
// pinned day header, each card opening the lesson; the list of all lessons exports them.
class StatisticsLessonListPageWidget : public Page {
    Q_OBJECT
public:
    explicit StatisticsLessonListPageWidget(const QVariant &arguments, const Clock &clock,
                                            QWidget *parent = nullptr);

    LessonListPageLogic *logic() const { return m_logic.get(); }
    LoadStateLayout *body() const { return m_body; }
    QPushButton *exportButton() const { return m_export; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // The header pinned over the list, showing the day at its top.
    LessonListDateHeader *pinnedHeader() const { return m_pinned; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void updatePinnedHeader();

    // A day's header row: its place among the rows, and what it shows.
    struct Group {
        int row = 0;
        QDate day;
        int count = 0;
        QColor color;
    };
    // What each row of the column shows: a day (-1 - its group) or a lesson (its index).
    QWidget *makeRow(int row);

    std::shared_ptr<LessonListPageLogic> m_logic;
    LoadStateLayout *m_body = nullptr;
    QScrollArea *m_scroll = nullptr;
    LazyRowColumn *m_rows = nullptr;
    QList<Group> m_groups;
    QList<int> m_rowContent;
    LessonListDateHeader *m_pinned = nullptr;
    QLabel *m_emptyText = nullptr;
    QPushButton *m_export = nullptr;
    class AppBar *m_bar = nullptr;
};
