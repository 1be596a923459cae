#pragma once

#include "core/bean/ai/ai_schedule_draft_v2.h"
#include "ui/ai_schedule/ai_schedule_conversation.h"
#include "ui/routers/page.h"

#include <QCoro/QCoroTask>
#include <QFont>
#include <QHash>
#include <QLocale>
#include <QPointer>
#include <optional>
#include <vector>

class LazyRowColumn;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QWidget;

// The scheduling assistant's chat: the tutor asks about the schedule or asks for a change,
// and confirms on the cards what the assistant proposes. The conversation itself lives in
// AiScheduleConversation; this page shows it and forwards the tutor's taps.
class AiSchedulePage : public Page {
    Q_OBJECT
public:
    static constexpr int inputLimit = 2000;
    static constexpr int copiedNoticeMs = 1200;

    explicit AiSchedulePage(const std::optional<QString> &scheduleId, QWidget *parent = nullptr);
    ~AiSchedulePage() override;

    // Simplified Chinese only: language zh, not the traditional script nor TW, HK or MO.
    static bool supportsLocale(const QLocale &locale);

    // Pushes the page and completes when it closes.
    static QCoro::Task<void> open(std::optional<QString> scheduleId);

    AiScheduleConversation &conversation() { return *m_conversation; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What a message's widget shows besides the message: the operations running on its cards.
    struct MessageLook {
        bool confirmingAction = false;
        bool unconfirmedAction = false;
        bool updatingDraft = false;
        bool confirmingDraft = false;
        bool unconfirmedDraft = false;
        bool createdLessonDeleted = false;
        bool operator==(const MessageLook &) const = default;
    };
    // A message as shown; its version changes whenever what it shows changed.
    struct ShownMessage {
        AiScheduleChatMessage message;
        MessageLook look;
        int version = 0;
    };
    // One row of the message list: a piece of one message. A message's pieces follow each other
    // 8 apart (its candidate rows without a gap), messages 12 apart.
    enum class Piece { user, body, candidatesTop, candidate, candidatesFoot, cards };
    struct ListRow {
        int message = 0;
        Piece piece = Piece::body;
        int candidate = -1;
        bool lastOfMessage = false;
    };

    void rebuild();
    void rebuildSuggestions();
    MessageLook lookOf(const AiScheduleChatMessage &message) const;
    void addRows(int index, const AiScheduleChatMessage &message);
    static int kindOf(const ListRow &row);
    QWidget *makeRow(int at);
    QWidget *bodyRow(int index, const AiScheduleChatMessage &message);
    QWidget *cardsRow(const AiScheduleChatMessage &message, const MessageLook &look);
    // Buttons that would do nothing while an operation runs show disabled.
    void holdButtons(QWidget *row) const;
    QWidget *bubble(const QString &text, bool isUser);
    void updateComposer();
    void sendComposer();
    // Cancels the request in flight and gives the composer the focus again.
    void cancelRequest();
    void copyText(const QString &text);
    void scrollToBottom();
    QCoro::Task<void> openDraftEditor(AiScheduleDraftV2 draft);
    QCoro::Task<void> chooseMember(AiScheduleDraftV2 draft, std::optional<AiDraftMemberSlotV2> slot);

    AiScheduleConversation *m_conversation;
    QScrollArea *m_scroll;
    QWidget *m_suggestions;
    LazyRowColumn *m_messageRows;
    QWidget *m_thinking;
    QPlainTextEdit *m_input;
    QPushButton *m_send;
    QPushButton *m_voice;
    QPushButton *m_cancel;
    QLabel *m_copiedNotice;
    QStringList m_shownSuggestions;
    QList<ShownMessage> m_shown;
    std::vector<ListRow> m_rows;
    int m_versions = 0;
    // A bubble style's font and the width its padding and border add.
    QHash<QString, std::pair<QFont, int>> m_bubbleProbes;
    bool m_closed = false;
    bool m_followEnd = false;
    QMetaObject::Connection m_onClosed;
};
