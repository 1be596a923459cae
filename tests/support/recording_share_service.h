#pragma once

#include "core/service/share_service.h"

#include <QList>
#include <stdexcept>

// Records every share instead of handing it on; fails with `failure` when that is set.
class RecordingShareService : public ShareService {
public:
    struct Call {
        QStringList files;
        QString text;
        QRectF anchor;
    };

    QCoro::Task<void> share(QStringList files, QString text, QRectF anchor) override
    {
        calls.append({files, text, anchor});
        if (!failure.isEmpty())
            throw std::runtime_error(failure.toStdString());
        co_return;
    }

    QList<Call> calls;
    QString failure;
};
