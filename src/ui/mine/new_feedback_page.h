#pragma once

#include "ui/routers/page.h"

#include <QMetaObject>
#include <QPlainTextEdit>
#include <memory>

class FeedbackLogic;
class QLabel;
class QLineEdit;
class QPushButton;

// The feedback text: grows with its lines up to five, then scrolls; stops at a number of
// characters as a reader counts them.
class FeedbackContentField : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int minimumLines = 3;
    static constexpr int maximumLines = 5;

    FeedbackContentField(const QString &hint, int limit, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    int visibleLines() const;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void enforceLimit();

    int m_limit;
    // Frame and padding around the text; a guess until the style has laid the field out.
    int m_chrome = 20;
};

// "/FeedbackPage": issue types, the text and a contact sent to the service through its
// FeedbackLogic, which lives in the service locator while the page is open.
class NewFeedbackPage : public Page {
    Q_OBJECT
public:
    static constexpr int contentMaxWidth = 600;

    explicit NewFeedbackPage(QWidget *parent = nullptr);
    ~NewFeedbackPage() override;

    FeedbackLogic *logic() const { return m_logic.get(); }
    QList<QPushButton *> chips() const { return m_chips; }
    FeedbackContentField *contentField() const { return m_content; }
    QLabel *counter() const { return m_counter; }
    QLineEdit *contactField() const { return m_contact; }
    QPushButton *barSubmit() const { return m_barSubmit; }
    QPushButton *submitButton() const { return m_submit; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void styleChips();
    void updateCounter();
    void release();

    std::shared_ptr<FeedbackLogic> m_logic;
    QList<QPushButton *> m_chips;
    FeedbackContentField *m_content = nullptr;
    QLabel *m_counter = nullptr;
    QLineEdit *m_contact = nullptr;
    QPushButton *m_barSubmit = nullptr;
    QPushButton *m_submit = nullptr;
    QMetaObject::Connection m_onClosed;
};
