#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>

// The feedback form's state and its submission: up to three issue types in the order chosen,
// the text and a contact.
class FeedbackLogic : public QObject {
    Q_OBJECT
public:
    static constexpr int maxTags = 3;
    static constexpr int minContentLength = 10;
    // Counted in the characters a reader sees.
    static constexpr int maxContentLength = 500;

    explicit FeedbackLogic(QObject *parent = nullptr);

    // The five issue types in the interface's language, in display order.
    QStringList feedbackTags() const { return m_tags; }
    QStringList selectedTags() const { return m_selectedTags; }
    QString contentText() const { return m_contentText; }
    QString contactText() const { return m_contactText; }
    void setContentText(const QString &text) { m_contentText = text; }
    void setContactText(const QString &text) { m_contactText = text; }

    // Un-chooses a chosen type; chooses another while fewer than three are chosen.
    void toggleTag(const QString &tag);
    // Checks the form and sends it; closes the page once the service accepted it.
    QCoro::Task<void> submitFeedback();

Q_SIGNALS:
    void selectedTagsChanged();
    void closeRequested();

private:
    QStringList m_tags;
    QStringList m_selectedTags;
    QString m_contentText;
    QString m_contactText;
    bool m_submitting = false;
};
