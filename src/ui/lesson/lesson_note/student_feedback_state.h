#pragma once

#include <QRgb>
#include <QString>

// One student's row of the note: rating 0 to 5 (0: none) and a short comment.
struct StudentFeedbackState {
    static inline const QString fallbackColor = QStringLiteral("FF2563EB");

    QString memberId;
    QString name;
    // Hexadecimal: six digits are opaque, eight keep their own alpha.
    QString color = fallbackColor;
    int rating = 0;
    QString comment;

    // The row's colour as ARGB; text that is not hexadecimal gives the fallback.
    static QRgb argbOf(const QString &colorText);
    QRgb argb() const { return argbOf(color); }
};
