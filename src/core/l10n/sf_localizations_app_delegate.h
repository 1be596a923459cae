#pragma once

#include <QLocale>
#include <QString>
#include <optional>

// The app's own labels for the calendar control, its date picker and the charts, for Chinese
// only (simplified, or traditional for the script Hant and for TW, HK and MO): read from L()
// when the control asks. For other languages the answer is empty and the control keeps its own.
class SfLocalizationsAppDelegate {
public:
    static bool isSupported(const QLocale &controlLocale);
    static std::optional<QString> noSelectedDateLabel(const QLocale &controlLocale);
    static std::optional<QString> noEventsLabel(const QLocale &controlLocale);
};
