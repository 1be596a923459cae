#pragma once

#include "ui/lesson_table/lesson_table_logic.h"
#include "ui/widgets/bar_surface.h"

#include <QPointer>
#include <QWidget>

class GlyphButton;
class QHBoxLayout;
class TimetableTitleButton;

// The timetable's top bar: the drawer button, the month title with its date picker, the
// assistant entry, back to today and share. Everything it does goes through the controller.
class LessonTableAppBar : public BarSurface {
    Q_OBJECT
public:
    explicit LessonTableAppBar(LessonTableLogic *logic, QWidget *parent = nullptr);

    QString title() const;
    // The assistant's entry button, when it is shown.
    QWidget *assistantEntry() const;

    // The title's date picker and back to today; off while the timetable shows its error.
    void setDateNavigationEnabled(bool enabled);

    // Whether the assistant entry may show in this locale and experiment state.
    static bool offersAssistant(const QLocale &locale);

Q_SIGNALS:
    void menuRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void onRefreshRequested(const QString &id);
    void rebuildAssistantEntry();
    void placeChildren();

    QPointer<LessonTableLogic> m_logic;
    GlyphButton *m_menu;
    TimetableTitleButton *m_title;
    GlyphButton *m_today;
    QWidget *m_actions;
    QHBoxLayout *m_actionLayout;
    QWidget *m_assistantSlot;
};
