#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

// The plain note editor's state: the text and the title. Saving hands a non-empty text back;
// blanks count as text.
class EditNoteLogic : public QObject {
    Q_OBJECT
public:
    explicit EditNoteLogic(QObject *parent = nullptr);

    // The argument is the current text, or nothing.
    void onInit(const QVariant &argument);
    QString title() const { return m_title; }
    QString text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    // Asks the page to close with the text, or to ask for one.
    void saveNote();

Q_SIGNALS:
    void closeRequested(const QString &text);
    void textRequired(const QString &title, const QString &message);

private:
    QString m_text;
    QString m_title;
};
