/*
 * Holds the recruiting list's state and the text helpers for its cards. load() fetches all
 * activities, and searching and filtering then work on that local list without a new request.
 * Loading reports through changed(), and the search text and status filter through
 * filterChanged(). The static helpers turn loosely typed statistics and status values into display
 * text and colors.
 */
#include "ui/recruit/recruit_activity_list_logic.h"

#include "core/bean/recruit/recruit_values.h"
#include "core/service/recruit_api_service.h"
#include "ui/recruit/recruit_action_failure.h"

#include <QJsonValue>
#include <QPointer>
#include <cmath>

QCoro::Task<void> RecruitActivityListLogic::load()
{
    // Each load takes a new number, and a reply counts only while its number is the latest. If
    // load 2 starts before load 1 answers, reply 1 is dropped, whichever comes first.
    const int generation = ++m_generation;
    QPointer<RecruitActivityListLogic> self(this);
    m_loading = true;
    m_error.reset();
    Q_EMIT changed();
    std::optional<QList<RecruitActivitySummary>> loaded;
    std::exception_ptr failure;
    try {
        loaded = co_await RecruitApiService::instance().loadActivities();
    } catch (...) {
        failure = std::current_exception();
    }
    // Returns without clearing m_loading, since the newer load still runs and clears it itself.
    // The null test must come first, as m_generation belongs to the object.
    if (!self || generation != m_generation)
        co_return;
    if (loaded) {
        // Replaced only on success, so a failed reload keeps the earlier list next to the error.
        m_activities = std::move(*loaded);
    } else {
        m_error = failureText(failure);
        RecruitActionFailure::offerSignIn(failure);
    }
    m_loading = false;
    Q_EMIT changed();
}

void RecruitActivityListLogic::setSearchText(const QString &text)
{
    // An unchanged text emits nothing, so listeners do no needless work.
    if (text == m_search)
        return;
    m_search = text;
    Q_EMIT filterChanged();
}

void RecruitActivityListLogic::setStatusFilter(std::optional<qint64> status)
{
    if (status == m_filter)
        return;
    m_filter = status;
    Q_EMIT filterChanged();
}

void RecruitActivityListLogic::clearFilters()
{
    m_search.clear();
    m_filter.reset();
    Q_EMIT filterChanged();
}

QList<RecruitActivitySummary> RecruitActivityListLogic::visibleActivities() const
{
    const QString query = m_search.trimmed().toLower();
    QList<RecruitActivitySummary> visible;
    for (const RecruitActivitySummary &summary : m_activities) {
        const RecruitActivity &a = summary.activity;
        // The status filter and the search must both match; the search is met by title, category
        // or audience, ignoring case.
        if (m_filter && *m_filter != a.status)
            continue;
        if (!query.isEmpty() && !a.title.toLower().contains(query) && !a.category.toLower().contains(query)
            && !a.targetAudience.toLower().contains(query))
            continue;
        visible << summary;
    }
    return visible;
}

int RecruitActivityListLogic::statusCount(std::optional<qint64> status) const
{
    // Counts the whole loaded list, whatever the search or filter; no status means all.
    if (!status)
        return int(m_activities.size());
    return int(std::count_if(m_activities.cbegin(), m_activities.cend(),
                             [&](const RecruitActivitySummary &s) { return s.activity.status == *status; }));
}

void RecruitActivityListLogic::toggleExpanded(const QString &id)
{
    // remove() tells whether the id was there, so one call both tests and collapses. No signal is
    // emitted.
    if (!m_expanded.remove(id))
        m_expanded.insert(id);
}

qint64 RecruitActivityListLogic::number(const QJsonObject &stats, const QString &key)
{
    const QJsonValue value = stats.value(key);
    if (value.isDouble()) {
        // Fractions are cut toward zero: 12.9 gives 12 and -12.9 gives -12. The bound also keeps
        // the conversion to qint64 defined.
        const double d = std::trunc(value.toDouble());
        // Beyond what a count can be, it reads as nothing.
        return std::isfinite(d) && std::abs(d) < 9e15 ? qint64(d) : 0;
    }
    if (value.isString()) {
        bool ok = false;
        // Text must be a whole number: " 12 " gives 12, while "12.9" gives 0.
        const qint64 n = value.toString().trimmed().toLongLong(&ok, 10);
        return ok ? n : 0;
    }
    return 0;
}

QString RecruitActivityListLogic::rate(const QJsonObject &stats, const QString &key)
{
    const QJsonValue value = stats.value(key);
    double r = 0;
    if (value.isDouble()) {
        r = value.toDouble();
    } else if (value.isString()) {
        bool ok = false;
        r = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            r = 0;
    }
    // A text such as "nan" parses successfully, so the finite test covers both sources.
    if (!std::isfinite(r))
        r = 0;
    // Whole values show no decimals: 12 gives "12", 12.25 gives "12.3" and 12.04 gives "12.0".
    if (r == std::trunc(r))
        return QString::number(r, 'f', 0);
    // To the nearest tenth, halves away from zero.
    return QString::number(std::round(r * 10) / 10, 'f', 1);
}

QString RecruitActivityListLogic::formatCount(qint64 count)
{
    QString digits = QString::number(count < 0 ? -count : count);
    // Works from the right so earlier commas do not shift later positions: 1234567 becomes
    // "1234,567", then "1,234,567". Stopping above 0 avoids a leading comma for 123.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return count < 0 ? QStringLiteral("-") + digits : digits;
}

QString RecruitActivityListLogic::coverSubtitle(const RecruitActivity &activity)
{
    QStringList parts;
    for (const QString &part : {activity.category.trimmed(), activity.targetAudience.trimmed()})
        if (!part.isEmpty())
            parts << part;
    return parts.join(QStringLiteral(" · "));
}

QString RecruitActivityListLogic::posterLabel(qint64 status)
{
    switch (status) {
    case RecruitValues::recruiting:
        return QStringLiteral("分享海报");
    case RecruitValues::ended:
        return QStringLiteral("查看海报");
    case RecruitValues::offline:
        return QStringLiteral("重新发布");
    // Drafts and unknown statuses share this label.
    default:
        return QStringLiteral("发布活动");
    }
}

QColor RecruitActivityListLogic::statusColor(qint64 status)
{
    switch (status) {
    case RecruitValues::draft:
        return QColor::fromRgba(0xFFC77B22);
    case RecruitValues::recruiting:
        return QColor::fromRgba(0xFF2E7D32);
    case RecruitValues::offline:
        return QColor::fromRgba(0xFFDC2626);
    // Ended and unknown statuses share this gray.
    default:
        return QColor::fromRgba(0xFF414751);
    }
}

QString RecruitActivityListLogic::failureText(std::exception_ptr error)
{
    return RecruitActionFailure::text(error, RecruitActionFailure::loadFallback);
}
#include "moc_recruit_activity_list_logic.cpp"
