#pragma once

#include "core/bean/ai/ai_lesson_action_v2.h"

#include <QFrame>
#include <functional>

class QBoxLayout;

// The card under an assistant reply that proposes to cancel, move or complete a lesson. It
// keeps no state and calls no service: confirm and retry go to their callbacks, and an empty
// one hides or disables its button. A callback may replace the card, deleting it later.
class AiLessonActionCard : public QFrame {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> onConfirm;
        std::function<void()> onRetry;
    };
    // Its confirmation: running, or sent with its answer lost and being confirmed by the app.
    enum class Progress { idle, confirming, unconfirmed };
    Q_ENUM(Progress)

    AiLessonActionCard(AiLessonActionV2 action, Progress progress, Callbacks callbacks,
                       QWidget *parent = nullptr);

    const AiLessonActionV2 &lessonAction() const { return m_action; }

    static QString lessonStateLabel(std::optional<qint64> state);
    static QString memberStateLabel(std::optional<qint64> state);

private:
    bool isConfirmed() const;
    bool isPending() const;
    bool isLeave() const;
    bool showsReason() const;
    QString notice() const;
    QString billingNote() const;

    void addHeader(QBoxLayout *column);
    void addRow(QBoxLayout *column, const QString &name, const QString &label, const QString &value);
    void addBillingNote(QBoxLayout *column);
    void addPending(QBoxLayout *column);

    AiLessonActionV2 m_action;
    Progress m_progress;
    bool m_isConfirming; // either kind of progress
    Callbacks m_callbacks;
};
