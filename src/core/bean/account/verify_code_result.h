#pragma once

#include <QJsonObject>
#include <QString>

// The identifier of the SMS code just sent; the sign-in sends it back as "msgId".
struct VerifyCodeResult {
    QString requestId;

    // Raises JsonConvertError unless "requestId" holds a text.
    static VerifyCodeResult fromMap(const QJsonObject &map);
};
