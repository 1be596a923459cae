#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// The tutor's feedback to the service.
class FeedbackService {
public:
    static inline const QString submitPath = QStringLiteral("feedback/submit");

    // True only when the service accepted it; a failed request raises ApiException.
    static QCoro::Task<bool> submit(QString types, QString contactInfo, QString message);
};
