#pragma once

#include "core/service/app_dialog_request.h"

#include <QWidget>
#include <optional>

enum class Look;
class QLabel;
class QLayout;
class QPushButton;
class QVBoxLayout;
class QHBoxLayout;

// AppDialog's card: the kind's badge, a title, a message, what a question adds under it (figures,
// a paragraph of its own) and a row of answers in the dialog's button looks. Every question
// asked on a sheet wears it, so that they all look one way. Shown with AppDialog::ask.
class AppDialogCard : public QWidget {
    Q_OBJECT
public:
    // No badge for a question of no kind; an empty content shows no message.
    AppDialogCard(std::optional<AppDialogType> badge, const QString &title, const QString &content,
                  QWidget *parent = nullptr);

    QLabel *title() const { return m_title; }
    QLabel *content() const { return m_content; }
    // Before the title, on its line (a sign of the question's own).
    void setTitleLead(QWidget *lead);
    // Under the message.
    void addBody(QWidget *body);
    void addBody(QLayout *body);
    // The next answer, left to right.
    QPushButton *addButton(const QString &text, AppDialogBtn look, const QString &objectName);
    // One of the theme's dialog button looks (the alert buttons) where a question names its own.
    QPushButton *addButton(const QString &text, Look look, const QString &objectName);
    // Wider than the usual card where the row needs it (three answers).
    void setMaxWidth(int width) { m_maxWidth = width; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_upper;
    QHBoxLayout *m_titleRow;
    QHBoxLayout *m_buttons;
    QLabel *m_title;
    QLabel *m_content;
    int m_maxWidth;
};
