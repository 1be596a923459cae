#pragma once

#include "core/http/write_action.h"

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

    QJsonObject toJson() const;
    static std::optional<UnsettledWrite> fromJson(const QJsonObject &json);
};
