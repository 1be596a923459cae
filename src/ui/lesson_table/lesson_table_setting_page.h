#pragma once

#include "ui/routers/page.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <functional>

class LessonTableSettingLogic;
class TableSettingRow;
class ToggleSwitch;

// The timetable settings: the day's hours, interval, hour format and rest times; cell height,
// month view, rest days and divider opacity; the students' booking rules and the add button.
// Leaving it hands the timetable the settings when anything was confirmed, else nothing.
class LessonTableSettingPage : public Page {
    Q_OBJECT
public:
    explicit LessonTableSettingPage(QWidget *parent = nullptr);

    LessonTableSettingLogic *logic() const { return m_logic; }
    // The row of an editor by its name ("tableSettingDayTime", ...), for tests.
    TableSettingRow *row(const QString &name) const { return m_rows.value(name); }
    // An editor is open, or its row is waiting for what it edits.
    bool isEditorOpen() const { return m_editorOpen; }

    // Pushes the page and completes with its result: nothing when nothing changed, else
    // {"timeSlotViewSettings", "lessonTableMonthViewStyle", "showAddButton",
    // "lessonTableDividerOpacity"}.
    static QCoro::Task<QVariant> open();

    // Closes with the settings when anything was confirmed.
    void leave();
    bool mayClose() override;

    // The editors, each opened by its row.
    QCoro::Task<void> setDayTime();
    QCoro::Task<void> setTableInterval();
    QCoro::Task<void> setTableHour();
    QCoro::Task<void> showCellHeightSheet();
    QCoro::Task<void> setMonthViewMode();
    QCoro::Task<void> selectWorkingDay();
    QCoro::Task<void> showDividerOpacityDialog();
    QCoro::Task<void> showRestTimeSheet();
    QCoro::Task<void> showBookingSettingSheet();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    TableSettingRow *addRow(class TableSettingCard *card, const QString &name, const QString &title,
                            std::function<void()> open);

    LessonTableSettingLogic *m_logic;
    QHash<QString, TableSettingRow *> m_rows;
    ToggleSwitch *m_addButtonSwitch;
    // One editor at a time: a second tap while one is opening does nothing.
    bool m_editorOpen = false;
};
