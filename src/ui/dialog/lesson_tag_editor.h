#pragma once

#include "core/bean/note/lesson_tag.h"
#include "ui/routers/page.h"

#include <QCoro/QCoroTask>
#include <optional>

class LessonTagEditorLogic;
class QLineEdit;
class QWidget;
class SegmentedControl;

// Creates one lesson tag or changes one: a name of up to four characters and/or an icon, and
// a colour. Closes with the new tag on save, with nothing on back.
class LessonTagEditor : public Page {
    Q_OBJECT
public:
    explicit LessonTagEditor(std::optional<LessonTag> tag, QWidget *parent = nullptr);

    LessonTagEditorLogic *logic() const { return m_logic; }
    QLineEdit *nameField() const { return m_name; }

    // Shows the editor over the window's pages; completes with the saved tag or nothing.
    static QCoro::Task<std::optional<LessonTag>> open(std::optional<LessonTag> tag);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    void save();

    LessonTagEditorLogic *m_logic;
    QWidget *m_preview;
    QLineEdit *m_name;
    SegmentedControl *m_tabs;
    QWidget *m_textSection;
    QWidget *m_iconSection;
    QWidget *m_colorSection;
};
