/*
 * Picks the three example requests for a chat from the student names given. Blank names are
 * dropped, and the fixed examples are returned when no name is left.
 */
#include "core/ai/ai_schedule_suggestions.h"

#include "core/l10n/app_text_accessors.h"

QStringList buildAiScheduleSuggestions(const QStringList &memberNames, const AppTextAccessors &texts)
{
    // Names of the sample students a new account starts with.
    static const QStringList placeholders{
        QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五"), QStringLiteral("赵六"),
        QStringLiteral("張三"), QStringLiteral("Alex"), QStringLiteral("Leo"),  QStringLiteral("田中"),
        QStringLiteral("鈴木"), QStringLiteral("민수"), QStringLiteral("서준")};
    QStringList names;
    bool anyReal = false;
    for (const QString &name : memberNames) {
        const QString trimmed = name.trimmed();
        if (trimmed.isEmpty())
            continue;
        names.append(trimmed);
        anyReal = anyReal || !placeholders.contains(trimmed);
    }
    // Sample names give way only to real ones: Alex and Mia leave just Mia, while Alex and Leo
    // both stay.
    if (anyReal)
        names.removeIf([](const QString &name) { return placeholders.contains(name); });
    if (names.isEmpty())
        return {texts.aiScheduleExample2(), texts.aiScheduleExample1(), texts.aiScheduleExample3()};
    const QString &first = names.first();
    // A lone student serves both requests, so the result has three entries here too.
    const QString &second = names.size() > 1 ? names.at(1) : first;
    return {texts.aiScheduleSuggestionRemainingHours(first), texts.aiScheduleExample2(),
            texts.aiScheduleSuggestionScheduleLesson(second)};
}
