/*
 * Shows subscription income for one period: a total card followed by one card per subscription.
 * The period is either the fixed range from the route arguments or, in month mode, a calendar
 * month the user can change. The constructor, refresh, retry and showMonth() all go through
 * load(), which calls rebuild() once before the request and once after it. m_shownPeriod records
 * which period the stored figures belong to, and rebuild() shows them only while it equals
 * period().
 */
#include "ui/statistics/subscription_income_page.h"

#include "core/app/clock.h"
#include "core/bean/member/subscription_limit.h"
#include "core/bean/member/subscription_period.h"
#include "core/http/page_request.h"
#include "core/http/request_client.h"
#include "core/json/json_read.h"
#include "core/l10n/app_localizations.h"
#include "core/util/consume_income_excel_export.h"
#include "core/util/grapheme_text.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/date_range_picker.h"
#include "ui/widgets/date_range_picker_controller.h"
#include "ui/widgets/load_state_layout.h"
#include "ui/widgets/refresh_list.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
// A number, or a text holding one; nothing otherwise.
std::optional<double> subscriptionIncomeNumber(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    // Text is trimmed before parsing, so " 12.5 " gives 12.5, while an empty string or "abc" falls
    // through to nothing.
    if (value.isString()) {
        bool ok = false;
        const double parsed = value.toString().trimmed().toDouble(&ok);
        if (ok)
            return parsed;
    }
    return std::nullopt;
}

// A whole time from the opener's loose number: nothing for NaN, infinities and what no qint64
// holds, which a plain cast would make undefined.
std::optional<qint64> subscriptionIncomeWhole(std::optional<double> number)
{
    // The limit lies just under 2^63, about 9.223e18, so whatever passes fits a qint64 after
    // truncation. Truncation goes toward zero: 1500.9 becomes 1500 and -1.5 becomes -1.
    if (!number || !std::isfinite(*number) || std::fabs(*number) >= 9.2e18)
        return std::nullopt;
    return qint64(std::trunc(*number));
}

// The label has no parent until a layout or list takes it, so each caller must add the result
// somewhere. Without a name the object name stays unset.
QLabel *subscriptionIncomeLabel(const QString &text, TextRole role, TextTone tone, const QString &name = {})
{
    auto *label = new QLabel(text);
    AppTypography::setRole(label, role, tone);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

// Builds one parentless card with two lines: avatar, name, period and price above, usage and limit
// below. Missing price and usage are shown as 0. The card is a snapshot of the subscription and is
// not updated later; rebuild() makes new ones.
QWidget *subscriptionIncomeCard(const MemberSubscription &subscription)
{
    const auto l = L();
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("subscriptionIncomeCard"));
    AppTheme::setLook(card, Look::card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    auto *top = new QHBoxLayout;
    const QString name = subscription.memberName.value_or(QString());
    // A missing name and an empty one both give "?", so the avatar circle is not left blank.
    auto *avatar = subscriptionIncomeLabel(name.isEmpty() ? QStringLiteral("?") : GraphemeText::left(name, 1),
                                           TextRole::bodyBold, TextTone::accent,
                                           QStringLiteral("subscriptionIncomeAvatar"));
    AppTheme::setLook(avatar, Look::badge);
    avatar->setFixedSize(36, 36);
    avatar->setAlignment(Qt::AlignCenter);
    top->addWidget(avatar);
    auto *nameLabel = subscriptionIncomeLabel(subscription.memberName.value_or(l->statUnnamed()), TextRole::bodyBold,
                                              TextTone::primary, QStringLiteral("subscriptionIncomeName"));
    // With the Ignored policy a long name does not force the row wider. The label gets the space
    // left by the avatar, badge and price through its stretch of 1.
    nameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(nameLabel, 1);
    auto *badge = subscriptionIncomeLabel(SubscriptionPeriod::label(subscription.periodType), TextRole::caption,
                                          TextTone::accent, QStringLiteral("subscriptionIncomeBadge"));
    AppTheme::setLook(badge, Look::badge);
    top->addWidget(badge);
    top->addWidget(subscriptionIncomeLabel(
        QStringLiteral("¥") + SubscriptionIncomePage::formatMoney(subscription.price.value_or(0)), TextRole::bodyBold,
        TextTone::accent, QStringLiteral("subscriptionIncomePrice")));
    column->addLayout(top);
    auto *second = new QHBoxLayout;
    second->addWidget(subscriptionIncomeLabel(QStringLiteral("🗓"), TextRole::caption, TextTone::sub));
    second->addWidget(subscriptionIncomeLabel(l->statUsedTotalInPeriod(int(subscription.usedTotal.value_or(0))),
                                              TextRole::caption, TextTone::sub, QStringLiteral("subscriptionIncomeUsed")),
                      1);
    second->addWidget(subscriptionIncomeLabel(SubscriptionLimit::desc(subscription.limitType, subscription.limitCount),
                                              TextRole::caption, TextTone::sub, QStringLiteral("subscriptionIncomeLimit")));
    column->addLayout(second);
    return card;
}
} // namespace

SubscriptionIncomePage::SubscriptionIncomePage(const QVariant &arguments, QWidget *parent)
    : SubscriptionIncomePage(arguments, Clock::system(), parent)
{
}

// The clock is read once, here, to pick the starting month. Passing another clock fixes that month
// without touching the system time.
SubscriptionIncomePage::SubscriptionIncomePage(const QVariant &arguments, const Clock &clock, QWidget *parent)
    : Page(parent)
{
    setObjectName(QStringLiteral("subscriptionIncomePage"));
    AppTheme::setLook(this, Look::page);
    const QDate today = clock.now().date();
    // m_month holds the first day of a month: 17 March is stored as 1 March. period() relies on
    // this when it adds one month to find the end.
    m_month = QDate(today.year(), today.month(), 1);
    // Arguments that are not a map leave both bounds and the subtitle unset.
    if (arguments.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = arguments.toMap();
        // Accepts whatever QVariant can turn into a double, including numeric text. A missing key
        // or unreadable value gives nothing and not 0, which would be a real time in 1970.
        auto number = [&map](const char *key) -> std::optional<qint64> {
            const QVariant value = map.value(QLatin1String(key));
            bool ok = false;
            const double parsed = value.toDouble(&ok);
            return value.isValid() && ok ? subscriptionIncomeWhole(parsed) : std::nullopt;
        };
        m_start = number("startDatetime");
        m_end = number("endDatetime");
        if (map.contains(QStringLiteral("subTitle")))
            m_subTitle = map.value(QStringLiteral("subTitle")).toString();
    }
    const auto l = L();
    m_bar = new AppBar(l->statSubscriptionIncome(), this);
    connect(m_bar, &AppBar::backRequested, this, [this] { close(); });
    m_list = new RefreshList;
    auto *actions = new QWidget(m_bar);
    auto *actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->addWidget(m_list->refreshButton());
    m_list->refreshButton()->show();
    // The month button exists only in month mode, so a range given by the opener cannot be changed
    // from this page.
    if (isMonthMode()) {
        m_monthButton = new QPushButton(QStringLiteral("📅"), actions);
        m_monthButton->setObjectName(QStringLiteral("subscriptionIncomeMonth"));
        m_monthButton->setAccessibleName(l->mineYearMonth(m_month.year(), m_month.month()));
        AppTheme::setLook(m_monthButton, Look::textButton);
        actionRow->addWidget(m_monthButton);
        connect(m_monthButton, &QPushButton::clicked, this, [this] { pickMonth(); });
    }
    m_bar->addAction(actions);
    m_list->installRefreshShortcut(this);
    connect(m_list, &RefreshList::refreshRequested, this, [this] { load(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    m_body = new LoadStateLayout(m_list, nullptr, this);
    m_body->setRetryable(true);
    connect(m_body, &LoadStateLayout::retryRequested, this, [this] { load(); });
    layout->addWidget(m_body, 1);
    // This stays last because load() calls rebuild() before its first wait, and rebuild() uses the
    // bar, the list and the body.
    load();
}

// Uses the formatter of the Excel export, so amounts here follow the same format as in that
// workbook.
QString SubscriptionIncomePage::formatMoney(double value)
{
    return ConsumeIncomeExcelExport::formatAmount(value);
}

// Any day selects its whole month, limited to January 2020 through January 2100. 15 August 2019
// becomes 1 January 2020, for example. The load then starts even if the month did not change.
void SubscriptionIncomePage::showMonth(const QDate &day)
{
    const QDate first(day.year(), day.month(), 1);
    m_month = std::clamp(first, QDate(2020, 1, 1), QDate(2100, 1, 1));
    load();
}

// Opens a month picker in a sheet and waits for its result. The controller lives in the coroutine
// frame, so it lasts as long as the wait does.
QCoro::Task<void> SubscriptionIncomePage::pickMonth()
{
    DateRangePickerController controller;
    controller.selectedDate = m_month;
    controller.displayDate = m_month;
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("subscriptionIncomePicker"));
    auto *column = new QVBoxLayout(panel);
    auto *picker = new DateRangePicker(DateRangePicker::Mode::month, controller, m_month, panel);
    column->addWidget(picker);
    auto *sheet = new ModalSheet(this, panel);
    connect(picker, &DateRangePicker::picked, sheet, [sheet] { sheet->finish(true); });
    QPointer<SubscriptionIncomePage> self(this);
    const std::optional<QVariant> result = co_await sheet->result();
    // selectedDate was preset to the current month, so a date alone does not prove a choice; the
    // sheet must have returned a result too. The page itself may also be gone by now.
    if (!self || !result || !controller.selectedDate)
        co_return;
    showMonth(*controller.selectedDate);
}

// Returns inclusive bounds in milliseconds. For March 2024 in UTC they are 1709251200000 and
// 1711929599999, one millisecond before April starts. Taking both ends from startOfDay() in local
// time keeps months with a clock change right. Outside month mode both bounds are dereferenced, so
// isMonthMode() must be true whenever either is unset.
std::pair<qint64, qint64> SubscriptionIncomePage::period() const
{
    if (isMonthMode())
        return {m_month.startOfDay().toMSecsSinceEpoch(), m_month.addMonths(1).startOfDay().toMSecsSinceEpoch() - 1};
    return {*m_start, *m_end};
}

QCoro::Task<void> SubscriptionIncomePage::load()
{
    QPointer<SubscriptionIncomePage> self(this);
    // The period is fixed before waiting, because the user may pick another month meanwhile. The
    // reply is later stored under the period it was asked for, not the one then selected.
    const std::pair<qint64, qint64> asked = period();
    m_loading = true;
    rebuild();
    // An empty optional after the wait means the request brought no reply. That keeps a failure
    // apart from a reply whose figures are zero.
    auto reply = std::make_shared<std::optional<QJsonValue>>();
    PageRequest::Action action = [reply, asked]() -> QCoro::Task<void> {
        RequestClient::PostOptions post;
        post.data = QJsonObject{{QStringLiteral("startDatetime"), asked.first}, {QStringLiteral("endDatetime"), asked.second}};
        QString path = incomePath;
        *reply = co_await RequestClient::instance().post<QJsonValue>(std::move(path), std::move(post));
    };
    co_await PageRequest::request(std::move(action), {.showLoading = false});
    // The page can be closed during the request, so no member may be touched before this check.
    if (!self)
        co_return;
    // Without a reply this block is skipped, so the earlier figures and their m_shownPeriod stay
    // together.
    if (*reply) {
        m_shownPeriod = asked;
        // A reply that is not an object turns into an empty one, which gives zero totals and no
        // details.
        const QJsonObject data = (*reply)->toObject();
        m_totalIncome = subscriptionIncomeNumber(data.value(u"totalIncome")).value_or(0);
        m_count = JsonRead::toInt(data.value(u"count")).value_or(0);
        m_totalSessions = JsonRead::toInt(data.value(u"totalSessions")).value_or(0);
        m_details.clear();
        for (const QJsonValue &item : data.value(u"details").toArray()) {
            // An entry that cannot be parsed is dropped alone, and the others are kept. With three
            // entries and one that throws, two cards appear, while the count shown still comes
            // from the reply's own field.
            try {
                if (item.isObject())
                    m_details.append(MemberSubscription::fromJson(item.toObject()));
            } catch (const std::exception &) {
            }
        }
    }
    m_loading = false;
    rebuild();
}

// Clears the list and creates all rows again from the members, so it can be called at any time
// after construction. The bar's subtitle is set first because it names the selected period even
// when no figures can be shown for it.
void SubscriptionIncomePage::rebuild()
{
    const auto l = L();
    m_bar->setSubtitle(isMonthMode() ? l->mineYearMonth(m_month.year(), m_month.month()) : m_subTitle.value_or(QString()));
    m_list->setRefreshing(m_loading);
    m_list->clearRows();
    // Figures that did not load are unknown, not zero, and another month's are not shown under
    // this one's title; a failed refresh keeps those shown.
    if (m_shownPeriod != period()) {
        // Suppose March is shown and April is picked: the periods differ, so the body shows
        // loading, then an error if the request fails. Refreshing March keeps its figures visible,
        // since the periods are equal.
        m_body->setState(m_loading ? LoadState::State_Loading : LoadState::State_Error);
        return;
    }
    m_body->setState(LoadState::State_Success);
    auto *hero = new QWidget;
    hero->setObjectName(QStringLiteral("subscriptionIncomeHero"));
    AppTheme::setLook(hero, Look::tintedCard);
    auto *heroColumn = new QVBoxLayout(hero);
    heroColumn->setContentsMargins(18, 16, 18, 16);
    heroColumn->addWidget(subscriptionIncomeLabel(isMonthMode() ? l->statSubIncomeThisMonth() : l->statSubscriptionIncome(),
                                                  TextRole::caption, TextTone::sub, QStringLiteral("subscriptionIncomeLabel")));
    auto *total = subscriptionIncomeLabel(QStringLiteral("¥") + formatMoney(m_totalIncome), TextRole::display,
                                          TextTone::accent, QStringLiteral("subscriptionIncomeTotal"));
    heroColumn->addWidget(total);
    heroColumn->addWidget(subscriptionIncomeLabel(l->statSubCount(int(m_count)) + QStringLiteral("  ")
                                                      + l->statTotalSessions(int(m_totalSessions)),
                                                  TextRole::caption, TextTone::primary,
                                                  QStringLiteral("subscriptionIncomeCounts")));
    heroColumn->addWidget(subscriptionIncomeLabel(l->statAmortizationNote(), TextRole::caption, TextTone::sub));
    m_list->addRow(hero);
    m_list->addRow(subscriptionIncomeLabel(l->statDetail(), TextRole::bodyBold, TextTone::primary));
    // While a period known to be empty is refreshed, the "no income" row is held back until the
    // reply arrives.
    if (m_loading && m_details.isEmpty())
        return;
    if (m_details.isEmpty()) {
        m_list->addRow(subscriptionIncomeLabel(QStringLiteral("📥  ")
                                                   + (isMonthMode() ? l->statNoSubIncomeMonth() : l->statNoSubIncomeRange()),
                                               TextRole::bodySmall, TextTone::sub, QStringLiteral("subscriptionIncomeEmpty")));
        return;
    }
    // Cards follow the order of the reply. as_const keeps the loop from detaching the shared list.
    for (const MemberSubscription &subscription : std::as_const(m_details))
        m_list->addRow(subscriptionIncomeCard(subscription));
}
#include "moc_subscription_income_page.cpp"
