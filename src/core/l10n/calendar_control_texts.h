#pragma once

#include <QLocale>
#include <QString>
#include <optional>

// The calendar control's labels that follow the app's texts. For Chinese they are read from L()
// when the control asks; for other languages the answer is empty and the control keeps its own.
class CalendarControlTexts {
public:
    static std::optional<QString> noSelectedDateLabel(const QLocale &controlLocale);
    static std::optional<QString> noEventsLabel(const QLocale &controlLocale);
};
