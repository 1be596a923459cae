/*
 * Turns query texts into faults and hands them to requests by path. parse() checks and builds a
 * fault but does not keep it; once the caller has added it, take() searches the list in the order
 * of adding and counts limited faults down. When two faults match a path, the earlier one is
 * therefore served first.
 */
#include "local_faults.h"

#include <QJsonObject>
#include <QUrlQuery>

std::optional<LocalFaults::Fault> LocalFaults::parse(const QString &query, QString *error)
{
    Fault fault;
    // A key given twice keeps its last value.
    for (const auto &[key, value] : QUrlQuery(query).queryItems(QUrl::FullyDecoded)) {
        bool ok = true;
        if (key == QLatin1String("path"))
            fault.path = value;
        else if (key == QLatin1String("delayMs"))
            fault.delayMs = value.toInt(&ok);
        else if (key == QLatin1String("code"))
            fault.code = value.toInt(&ok);
        else if (key == QLatin1String("times"))
            fault.times = value.toInt(&ok);
        else if (key == QLatin1String("closeUnanswered"))
            fault.closeUnanswered = value.toInt(&ok) != 0;
        else if (key == QLatin1String("holdAnswer"))
            fault.holdAnswer = value.toInt(&ok) != 0;
        else
            ok = false;
        // One bad pair refuses the whole text, be it an unknown key, an unreadable number or a
        // negative delay.
        if (!ok || fault.delayMs < 0) {
            *error = QStringLiteral("not a fault: \"%1=%2\" (path, delayMs, code, closeUnanswered, holdAnswer, times)").arg(key, value);
            return std::nullopt;
        }
    }
    // path and times merely choose requests; alone they would have no effect on them.
    if (fault.delayMs == 0 && fault.code == 0 && !fault.closeUnanswered && !fault.holdAnswer) {
        *error = QStringLiteral("a fault needs delayMs, code, closeUnanswered or holdAnswer: \"%1\"").arg(query);
        return std::nullopt;
    }
    // Paths are compared without a leading slash, so "/lesson/list" is stored as "lesson/list".
    while (fault.path.startsWith(QLatin1Char('/')))
        fault.path.remove(0, 1);
    return fault;
}

std::optional<LocalFaults::Fault> LocalFaults::take(const QString &path)
{
    for (qsizetype index = 0; index < m_faults.size(); ++index) {
        Fault &fault = m_faults[index];
        if (!fault.path.isEmpty() && fault.path != path)
            continue;
        // Copied before the count changes, because removeAt() ends the reference. With times at 2
        // the fault stays with 1 left, at 1 it is removed; zero or less never runs out.
        const Fault taken = fault;
        if (fault.times > 0 && --fault.times == 0)
            m_faults.removeAt(index);
        return taken;
    }
    return std::nullopt;
}

QJsonArray LocalFaults::toJson() const
{
    QJsonArray list;
    for (const Fault &fault : m_faults)
        list.append(QJsonObject{{QStringLiteral("path"), fault.path},
                                {QStringLiteral("delayMs"), fault.delayMs},
                                {QStringLiteral("code"), fault.code},
                                {QStringLiteral("closeUnanswered"), fault.closeUnanswered},
                                {QStringLiteral("holdAnswer"), fault.holdAnswer},
                                {QStringLiteral("times"), fault.times}});
    return list;
}
