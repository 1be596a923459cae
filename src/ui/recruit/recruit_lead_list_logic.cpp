/*
 * Fetches the leads of one activity and derives from them what the lead screens show: the filtered
 * list, the counts and the status colours. Views call load() or setFilter() and read the state
 * again when changed() arrives; load() sends it once at its start and once when its result is
 * applied. The same load runs again on the onLogin event. A failed load keeps the previous leads
 * beside the error text, so readers must look at error() before leads().
 */
#include "ui/recruit/recruit_lead_list_logic.h"

#include "core/eventbus/event_names.h"
#include "core/service/recruit_api_service.h"
#include "ui/recruit/recruit_action_failure.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/color_contrast.h"

#include <QPointer>
#include <algorithm>

RecruitLeadListLogic::RecruitLeadListLogic(QString activityId, QString title, QObject *parent)
    : QObject(parent)
    , m_activityId(std::move(activityId))
    , m_title(std::move(title))
{
    m_events.on(Events::onLogin, [this](const QVariant &) { load(); });
}

QCoro::Task<void> RecruitLeadListLogic::load()
{
    // Each call takes the next number, and after the await only the call whose number is still
    // current goes on: if load 1 is still waiting when load 2 raises m_generation to 2, load 1
    // ends without touching the state and load 2 clears m_loading.
    const int generation = ++m_generation;
    QPointer<RecruitLeadListLogic> self(this);
    m_loading = true;
    m_error.reset();
    Q_EMIT changed();
    std::optional<QList<RecruitLead>> loaded;
    std::exception_ptr failure;
    try {
        QString activityId = m_activityId;
        loaded = co_await RecruitApiService::instance().loadLeads(std::move(activityId));
    } catch (...) {
        failure = std::current_exception();
    }
    // self is tested first: once the object is gone, reading m_generation would touch freed
    // memory.
    if (!self || generation != m_generation)
        co_return;
    if (loaded) {
        m_leads = std::move(*loaded);
    } else {
        m_error = failureText(failure);
        RecruitActionFailure::offerSignIn(failure);
    }
    m_loading = false;
    Q_EMIT changed();
}

void RecruitLeadListLogic::setFilter(std::optional<qint64> status)
{
    // An unchanged filter sends no changed(), so a caller that needs a redraw anyway must do it
    // itself.
    if (status == m_filter)
        return;
    m_filter = status;
    Q_EMIT changed();
}

QList<RecruitLead> RecruitLeadListLogic::filtered() const
{
    if (!m_filter)
        return m_leads;
    QList<RecruitLead> kept;
    std::copy_if(m_leads.cbegin(), m_leads.cend(), std::back_inserter(kept),
                 [this](const RecruitLead &lead) { return lead.status == *m_filter; });
    return kept;
}

int RecruitLeadListLogic::countOf(qint64 status) const
{
    return int(std::count_if(m_leads.cbegin(), m_leads.cend(),
                             [status](const RecruitLead &lead) { return lead.status == status; }));
}

RecruitLead RecruitLeadListLogic::newLead() const
{
    RecruitLead lead;
    lead.activityId = m_activityId;
    lead.subject = m_title;
    return lead;
}

std::optional<QString> RecruitLeadListLogic::studentMadeFor(const QString &leadId) const
{
    const auto found = m_students.constFind(leadId);
    if (found == m_students.cend())
        return std::nullopt;
    return *found;
}

const QList<qint64> &RecruitLeadListLogic::displayOrder()
{
    static const QList<qint64> order{0, 4, 5, 1, 2, 3};
    return order;
}

namespace {
QColor recruitLeadStatusInk(qint64 status)
{
    switch (status) {
    case 1:
    case 5:
        return QColor::fromRgb(0xC77B22);
    case 2:
        return QColor::fromRgb(0x16A34A);
    case 3:
        return QColor::fromRgb(0x94A3B8);
    default:
        return QColor::fromRgb(0x2563EB);
    }
}

// On the dark look a light tint would glare: the status's own colour, faint, over the card.
QColor recruitLeadDarkTint(qint64 status)
{
    const QColor ink = recruitLeadStatusInk(status);
    const QColor ground = AppThemeColors::current().surface;
    // One part status colour to four parts card, cut to a whole number: 31 under 100 gives 24.8 +
    // 20, so 44.
    const auto mix = [](int under, int over) { return int(under * 0.8 + over * 0.2); };
    return QColor(mix(ground.red(), ink.red()), mix(ground.green(), ink.green()), mix(ground.blue(), ink.blue()));
}
} // namespace

QColor RecruitLeadListLogic::statusColor(qint64 status)
{
    const QColor ink = recruitLeadStatusInk(status);
    // The dark ink is fitted to the tint that statusSoftColor() returns for the same status, so
    // both must keep using recruitLeadDarkTint().
    return AppTheme::isDark() ? ColorContrast::readable(ink, recruitLeadDarkTint(status), 4.5) : ink;
}

QColor RecruitLeadListLogic::statusSoftColor(qint64 status)
{
    if (AppTheme::isDark())
        return recruitLeadDarkTint(status);
    switch (status) {
    case 1:
    case 5:
        return QColor::fromRgb(0xFDF3E2);
    case 2:
        return QColor::fromRgb(0xDDF3E4);
    case 3:
        return QColor::fromRgb(0xF4F5F7);
    default:
        return QColor::fromRgb(0xEAF0FE);
    }
}

QString RecruitLeadListLogic::failureText(std::exception_ptr error)
{
    return RecruitActionFailure::text(error, RecruitActionFailure::fallback);
}
#include "moc_recruit_lead_list_logic.cpp"
