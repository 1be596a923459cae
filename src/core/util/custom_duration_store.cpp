/*
 * Counts how often lesson lengths other than the standard ones are confirmed and offers the most
 * frequent as choices. The counts live in one storage string, a JSON object from minutes to count
 * such as {"50":3}. Recording reads the whole object, raises one entry and writes everything back;
 * the ranking starts from a fresh read as well.
 */
#include "core/util/custom_duration_store.h"

#include "core/app/service_locator.h"
#include "core/l10n/app_localizations.h"
#include "core/service/storage_service.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

bool CustomDurationStore::isStandard(int minutes)
{
    return minutes == 30 || minutes == 45 || minutes == 60 || minutes == 90 || minutes == 120;
}

QMap<QString, qint64> CustomDurationStore::read()
{
    QMap<QString, qint64> counts;
    auto *storage = locate<StorageService>();
    const QString text = storage ? storage->getString(preferenceKey) : QString();
    if (text.isEmpty())
        return counts;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    // Text that is not a JSON object yields no counts, and the next record() replaces it.
    if (!document.isObject())
        return {};
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // One value that is not a number discards all the counts, not just its own entry.
        if (!it.value().isDouble())
            return {};
        counts.insert(it.key(), qint64(it.value().toDouble()));
    }
    return counts;
}

void CustomDurationStore::record(int minutes)
{
    auto *storage = locate<StorageService>();
    if (minutes <= 0 || isStandard(minutes) || !storage)
        return;
    QMap<QString, qint64> counts = read();
    // A missing key starts at 0, so the first confirmation stores 1.
    counts[QString::number(minutes)] += 1;
    QJsonObject object;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        object.insert(it.key(), it.value());
    storage->setString(preferenceKey,
                       QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

QList<DurationBean> CustomDurationStore::topCustom()
{
    struct Entry {
        int minutes;
        qint64 count;
    };
    QList<Entry> entries;
    const QMap<QString, qint64> counts = read();
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        bool ok = false;
        const int minutes = it.key().toInt(&ok);
        // Stored keys are checked again, so one that is not a positive number, or is a standard
        // length, is never offered.
        if (ok && minutes > 0 && !isStandard(minutes))
            entries.append({minutes, it.value()});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        // Lengths 50, 40 and 75 with counts 4, 4 and 2 come out as 40, 50, 75. The tie rule is
        // needed because the map orders its keys as text, with "100" before "50".
        return a.count != b.count ? a.count > b.count : a.minutes < b.minutes;
    });
    QList<DurationBean> top;
    const auto texts = L();
    for (const Entry &entry : entries.mid(0, 3))
        top.append(DurationBean(DurationBean::customIndex, texts->durationMinutes(entry.minutes),
                                entry.minutes));
    return top;
}
