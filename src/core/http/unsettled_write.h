#pragma once

#include "core/http/write_keys.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

// A write whose answer was lost after it had left whole: it may have been applied. Kept, with
// its key and what it changes, until the app knows what the service did.
struct UnsettledWrite {
    enum class Via { shared, direct, upload };

    QByteArray key;
    QByteArray method = "POST";
    QString path; // below the API base address
    QByteArray body; // the JSON sent (shared and direct clients)
    QByteArray contentType = "application/json; charset=utf-8";
    // An upload's form: its fields and file part, to be sent again as it was.
    QJsonObject upload;
    Via via = Via::shared;
    QStringList records;
    qint64 sentAtMs = 0; // taken when it is kept
    // Whether the service was known to honour keys when it was sent.
    bool honoured = false;
    // The action that sent it, while it runs (not stored): once settled, the same content from
    // it again is a new write.
    std::weak_ptr<WriteAction::State> action;

    // A write of the ticket whose answer was just lost; the caller adds what it sent.
    static UnsettledWrite lost(const WriteKeys::Ticket &ticket, QString path, QStringList records);

    QJsonObject toJson() const;
    static std::optional<UnsettledWrite> fromJson(const QJsonObject &json);
};

// What an answer to a write of unknown outcome says of it, read as the shared client reads any
// answer (RequestClient::checkedBody), with the key's own rule: a 422 is the key kept for this
// very write, so it was applied.
struct WriteVerdict {
    enum class Kind {
        applied,
        refused,
        later, // no answer from the service itself, or the session ended: asked again later
        unknown, // it can no longer be asked
    };
    Kind kind = Kind::later;
    QString message;

    // statusText: the message of a refusal by another HTTP status than 200.
    static WriteVerdict of(int httpStatus, const QByteArray &body, const QString &statusText = {});
};
