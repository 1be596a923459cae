/*
 * Reads colour text as hexadecimal with FF put in front, keeping the low 32 bits.
 */
#include "ui/lesson/lesson_note/student_feedback_state.h"

QRgb StudentFeedbackState::argbOf(const QString &colorText)
{
    QString digits = colorText;
    digits.remove(QLatin1Char('#'));
    bool ok = false;
    const quint64 value = QString(QStringLiteral("FF") + digits).toULongLong(&ok, 16);
    if (!ok || digits.isEmpty())
        return 0xFF2563EB;
    // For 802563EB the parsed FF802563EB loses its leading FF here, so alpha stays 80.
    return QRgb(value & 0xFFFFFFFFu);
}
