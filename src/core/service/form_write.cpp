/*
 * Ties one form to the app-wide list of unsettled writes by remembering the keys that are its own.
 * The form's content picks the action, a Sending marks the time a write is out, and entries that
 * appear in the list during that time are claimed. A key is dropped when its write settles or the
 * form finds it applied. The two states shown to the form, unsettled and on its way, are worked
 * out from the keys and the sending count, and are told only when they move.
 */
#include "core/service/form_write.h"

#include "core/http/write_records.h"

#include <QHash>
#include <algorithm>

FormWrite::FormWrite(QObject *parent)
    : QObject(parent)
{
    UnsettledWrites &writes = UnsettledWrites::instance();
    connect(&writes, &UnsettledWrites::changed, this, &FormWrite::takeNewWrites);
    connect(&writes, &UnsettledWrites::settled, this, &FormWrite::onSettled);
}

std::shared_ptr<WriteAction::State> FormWrite::actionFor(const QByteArray &content)
{
    // m_hasContent tells a form that has no action yet from one whose content is empty; m_content
    // is an empty array in both cases.
    if (!m_hasContent || content != m_content) {
        m_action = WriteAction();
        m_content = content;
        m_hasContent = true;
    }
    return m_action.state();
}

bool FormWrite::followSame(const QString &path, const QByteArray &content)
{
    const QByteArray key = UnsettledWrites::instance().sameChange(path, content);
    // A write already followed gives false too, and the current action stays as it is.
    if (key.isEmpty() || m_keys.contains(key))
        return false;
    m_action = WriteAction::repeating(key);
    m_content = content;
    m_hasContent = true;
    m_keys.insert(key);
    tellIfChanged();
    return true;
}

bool FormWrite::unsettled() const
{
    if (m_keys.isEmpty())
        return false;
    // A remembered key counts only while the shared list still holds a write under it.
    for (const UnsettledWrite &write : UnsettledWrites::instance().writes())
        if (m_keys.contains(write.key))
            return true;
    return false;
}

bool FormWrite::onItsWay() const
{
    return m_sending > 0 || unsettled();
}

void FormWrite::foundApplied()
{
    // A copy, so the loops below see the same entries whatever foundApplied does to the shared
    // list.
    const QList<UnsettledWrite> writes = UnsettledWrites::instance().writes();
    QHash<const WriteAction::State *, std::shared_ptr<WriteAction::State>> actions;
    for (const UnsettledWrite &write : writes)
        if (const std::shared_ptr<WriteAction::State> action = write.action.lock(); action && m_keys.contains(write.key))
            actions.insert(action.get(), action);
    for (const std::shared_ptr<WriteAction::State> &action : std::as_const(actions)) {
        // An action shared with other changes (the lesson detail's) may hold writes that are not
        // this form's: those the app goes on asking about.
        const bool allMine = std::all_of(writes.cbegin(), writes.cend(), [&](const UnsettledWrite &write) {
            return write.action.lock() != action || m_keys.contains(write.key);
        });
        if (!allMine)
            continue;
        // The keys go before the action is settled, so onSettled finds none of them and emits
        // nothing.
        for (const UnsettledWrite &write : writes)
            if (write.action.lock() == action)
                m_keys.remove(write.key);
        UnsettledWrites::instance().foundApplied(action);
    }
    tellIfChanged();
}

FormWrite::Sending::Sending(FormWrite *write, QStringList records)
    : m_write(write)
{
    if (!write)
        return;
    // Only the step from 0 to 1 takes the snapshot. Of two overlapping sendings (0, 1, 2, 1, 0)
    // the first sets m_before, and the end is told when the last one goes.
    if (write->m_sending++ == 0) {
        write->m_before.clear();
        for (const UnsettledWrite &kept : UnsettledWrites::instance().writes())
            write->m_before.insert(kept.key);
        write->m_records = std::move(records);
        write->tellIfChanged();
    }
}

FormWrite::Sending::~Sending()
{
    if (m_write && --m_write->m_sending == 0)
        m_write->tellIfChanged();
}

void FormWrite::takeNewWrites()
{
    if (m_sending > 0) {
        for (const UnsettledWrite &write : UnsettledWrites::instance().writes()) {
            // Already in the list when the sending began, so this sending did not leave it there.
            if (m_before.contains(write.key))
                continue;
            const std::shared_ptr<WriteAction::State> action = write.action.lock();
            if ((action && action == m_action.state()) || WriteRecords::overlap(write.records, m_records))
                m_keys.insert(write.key);
        }
    }
    tellIfChanged();
}

void FormWrite::onSettled(const UnsettledWrite &write, UnsettledWrites::Outcome outcome, const QString &message)
{
    // Every form hears every settling; a key it does not hold is another's write.
    if (!m_keys.remove(write.key))
        return;
    tellIfChanged();
    if (m_sending == 0)
        Q_EMIT settled(outcome, message);
}

void FormWrite::tellIfChanged()
{
    const bool now = unsettled();
    const bool onWay = onItsWay();
    const bool unsettledMoved = now != m_shownUnsettled;
    const bool onWayMoved = onWay != m_shownOnItsWay;
    // Stored before the signals, so a slot that leads back here compares with the new values and
    // the same move is not told twice.
    m_shownUnsettled = now;
    m_shownOnItsWay = onWay;
    // A slot of the first signal may delete the form; the second is then skipped.
    const QPointer<FormWrite> self(this);
    if (unsettledMoved)
        Q_EMIT unsettledChanged(now);
    if (self && onWayMoved)
        Q_EMIT onItsWayChanged(onWay);
}

#include "moc_form_write.cpp"
