#pragma once

#include "ui/routers/page.h"

class DebugSnackBar;
class EditNoteLogic;
class QPlainTextEdit;

// A full page for one plain note text: closes with the edited text when saved, with nothing
// when left by back.
class EditNotePage : public Page {
    Q_OBJECT
public:
    explicit EditNotePage(const QVariant &argument, QWidget *parent = nullptr);

    EditNoteLogic *logic() const { return m_logic; }
    QPlainTextEdit *field() const { return m_field; }
    DebugSnackBar *snackBar() const { return m_snack; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    EditNoteLogic *m_logic;
    QPlainTextEdit *m_field;
    DebugSnackBar *m_snack;
};
