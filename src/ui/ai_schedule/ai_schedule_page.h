#pragma once

#include "ui/app/placeholder_page.h"

#include <QCoro/QCoroTask>
#include <QLocale>
#include <optional>

// The scheduling assistant's chat. It stands in until the assistant arrives: it shows the
// schedule it was given and closes with nothing.
class AiSchedulePage : public PlaceholderPage {
    Q_OBJECT
public:
    explicit AiSchedulePage(const std::optional<QString> &scheduleId, QWidget *parent = nullptr);

    // Simplified Chinese only: language zh, not the traditional script nor TW, HK or MO.
    static bool supportsLocale(const QLocale &locale);

    // Pushes the page and completes when it closes.
    static QCoro::Task<void> open(std::optional<QString> scheduleId);
};
