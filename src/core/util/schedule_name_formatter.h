#pragma once

#include <QString>

class AppLocalizations;
struct ScheduleEntity;

// The name a schedule is shown with: the server's built-in default and new-schedule names
// become texts of the current language; any other name is shown trimmed.
class ScheduleNameFormatter {
public:
    static QString format(const AppLocalizations &texts, const QString &name, bool isDefault = false);
};

struct ScheduleEntityLocalizedName {
    static QString localizedDisplayName(const ScheduleEntity &schedule, const AppLocalizations &texts);
};
