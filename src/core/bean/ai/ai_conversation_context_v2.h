#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

enum class AiConversationContextKind { none, draft, lessonAction };

// What the server considers the open subject of the conversation. Without an id or with a
// negative version it is the NONE context, so callers need test only the kind.
class AiConversationContextV2 {
public:
    static const AiConversationContextV2 &noneContext();

    static AiConversationContextV2 fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    AiConversationContextKind kind() const { return m_kind; }
    const std::optional<QString> &id() const { return m_id; }
    const std::optional<qint64> &version() const { return m_version; }
    const std::optional<QString> &status() const { return m_status; }
    const std::optional<QDateTime> &expiresAt() const { return m_expiresAt; }

private:
    AiConversationContextKind m_kind = AiConversationContextKind::none;
    std::optional<QString> m_id;
    std::optional<qint64> m_version;
    std::optional<QString> m_status;
    std::optional<QDateTime> m_expiresAt;
};

// The frame of the last data question, handed back by the server and sent with the next
// message. Only tryParse makes one; ids and times stay the texts that came.
class AiQueryContextV2 {
public:
    static std::optional<AiQueryContextV2> tryParse(const QJsonValue &value);
    QJsonObject toJson() const;
    bool operator==(const AiQueryContextV2 &) const = default;

    int schemaVersion() const { return 1; }
    const QString &queryType() const { return m_queryType; }
    const QString &scope() const { return m_scope; }
    const QString &scheduleId() const { return m_scheduleId; }
    const std::optional<QString> &memberId() const { return m_memberId; }
    const std::optional<QString> &startTime() const { return m_startTime; }
    const std::optional<QString> &endTime() const { return m_endTime; }
    int timezoneOffsetMinutes() const { return m_timezoneOffsetMinutes; }

private:
    AiQueryContextV2() = default;

    QString m_queryType;
    QString m_scope;
    QString m_scheduleId;
    std::optional<QString> m_memberId;
    std::optional<QString> m_startTime;
    std::optional<QString> m_endTime;
    int m_timezoneOffsetMinutes = 0;
};
