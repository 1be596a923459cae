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
    QString label; // the action's own words for it (WriteAction::describe)
    qint64 sentAtMs = 0; // taken when it is kept
    // Whether the service was known to honour keys when it was sent.
    bool honoured = false;
    // The action that sent it, while it runs (not stored): once settled, the same content from
    // it again is a new write.
    std::weak_ptr<WriteAction::State> action;
    // What the service's answer that settled it as applied carried (not stored): a new record's
    // id, for a screen that shows what the write made.
    QJsonValue answer;

    // A write of the ticket whose answer was just lost; the caller adds what it sent.
    static UnsettledWrite lost(const WriteKeys::Ticket &ticket, QString path, QStringList records);

    QJsonObject toJson() const;
    static std::optional<UnsettledWrite> fromJson(const QJsonObject &json);
};

// What an answer to a write says of it, read the same way for its first answer, the tutor's
// retry and the app's asking. Only the service's own answer settles a write: its envelope (a
// whole JSON object whose code is a number) naming the key the write was sent with, where the
// service honours keys. Code 0 with 200 says applied, another code refused. Anything else (a
// page or status from something in between, an empty or cut body, a code as text, an envelope
// naming no key or another key, a 422 for a key the service ties to another request) says
// nothing about it: its outcome is unknown, and the write keeps its key.
struct WriteVerdict {
    enum class Kind {
        applied,
        refused,
        later, // no word from the service itself, or the session ended: asked again later
        unknown, // it can no longer be asked
    };
    Kind kind = Kind::later;
    QString message;
    // The answer is the service's own word on the write (a refusal for an ended session
    // included, which applied nothing but settles nothing either).
    bool serviceWord = false;
    // The envelope's data of an answer saying applied.
    QJsonValue data;

    // sentKey: the key the write went with; answerKey: the one the answer names.
    static WriteVerdict of(int httpStatus, const QByteArray &body, const QByteArray &sentKey = {},
                           const QByteArray &answerKey = {}, bool keysHonoured = false);
    // Whether a body is the service's envelope: a JSON object whose code is a number.
    static bool isEnvelope(const QByteArray &body);
};
