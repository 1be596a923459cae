#pragma once

#include <QString>
#include <QStringList>

class QApplication;

// The application's type: one family stack for the text language, set once at start.
class AppTypography {
public:
    // Body text when a widget picks nothing else.
    static constexpr int defaultPixelSize = 14;

    // The family stack for a text language ("zh", "zh_Hant", "en", "ja", "ko"). Each Noto CJK
    // face also covers Latin letters and digits, so a mixed line keeps one baseline; the other
    // faces follow only for characters the first one lacks.
    static QStringList familyStack(const QString &textLanguage);

    // Makes the stack the application's font. Called once, before any widget exists.
    static void install(QApplication &app, const QString &textLanguage);
};
