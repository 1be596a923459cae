/*
 * Shows attendance records as tappable cards below a header, with an export button in the bar. The
 * constructor builds the widgets, subscribes to the logic object and only then passes it the route
 * arguments, which starts the load. Each changed() signal leads to rebuild(), which copies the
 * load state to the body and gives the row column new callbacks. Those callbacks read records from
 * the logic object by index, so the page keeps no second copy of the list.
 */
#include "ui/statistics/student_sign_data_page.h"

#include "core/l10n/app_localizations.h"
#include "core/util/date_time_util.h"
#include "core/util/lesson_hour_format.h"
#include "ui/statistics/statistics_badge.h"
#include "ui/statistics/statistics_glyphs.h"
#include "ui/statistics/statistics_list_card.h"
#include "ui/statistics/statistics_page_registration.h"
#include "ui/statistics/student_sign_data_logic.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/glyph_view.h"
#include "ui/widgets/lazy_row_column.h"
#include "ui/widgets/load_state_layout.h"
#include "ui/widgets/scroll_column.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// Two row kinds exist because a card with a reason has one info row more than a plain one.
// rebuild() reports the kind of each row, and the constructor sets a gap for both, so a new kind
// needs a gap there too.
constexpr int studentSignPlainKind = 0;
constexpr int studentSignReasonKind = 1;

// A reason is shown only for a record that is not signed in. State 1 with a reason gives false,
// while a missing state counts as 0 and gives true if the reason is not empty.
bool studentSignHasReason(const MemberSignItemEntity &record)
{
    return record.state.value_or(0) != 1 && record.reason && !record.reason->isEmpty();
}

// The text label takes all the width the glyph leaves and elides what does not fit. The name
// argument becomes the label's object name, not its text.
QWidget *studentSignInfoRow(StatisticsGlyphs::Shape shape, const QColor &ink, const QString &text, const QString &name)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new GlyphView(StatisticsGlyphs::painter(shape), ink, 16, row));
    auto *label = new ElidedLabel(text, row);
    label->setObjectName(name);
    AppTypography::setRole(label, TextRole::caption, TextTone::sub);
    layout->addWidget(label, 1);
    return row;
}

QWidget *studentSignBadge(bool signedIn, const QColor &accent)
{
    const auto l = L();
    QColor fill = accent;
    // The fill is the accent colour at 14% opacity, so text and background keep the same hue for
    // both outcomes.
    fill.setAlphaF(0.14);
    auto *badge = new StatisticsBadge((signedIn ? QStringLiteral("✓ ") : QStringLiteral("✕ "))
                                          + (signedIn ? l->statAttendedStatus() : l->statUnattendedStatus()),
                                      {accent, fill, 10, {8, 2, 8, 2}});
    badge->setObjectName(QStringLiteral("studentSignBadge"));
    return badge;
}

// The card is created without a parent, so the caller must place it in a widget tree. Colours are
// read from the themed widget, since the new card is not yet part of the page.
StatisticsListCard *studentSignCard(const MemberSignItemEntity &record, const QWidget *themed)
{
    const auto l = L();
    const AppThemeColors &c = AppThemeColors::of(themed);
    // Only state 1 counts as attended. A missing state is treated as 0 and gets the danger colour
    // and the unattended badge.
    const bool signedIn = record.state.value_or(0) == 1;
    const QColor accent = signedIn ? c.success : c.danger;
    auto *card = new StatisticsListCard(true);
    card->setObjectName(QStringLiteral("studentSignCard"));
    card->setFocusPolicy(Qt::StrongFocus);
    card->setAccent(accent, 4);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(18, 12, 14, 12);
    column->setSpacing(6);
    auto *top = new QHBoxLayout;
    auto *name = new ElidedLabel(l->statStudentName(record.memberName.value_or(l->statUnknownMember())), card);
    name->setObjectName(QStringLiteral("studentSignName"));
    AppTypography::setRole(name, TextRole::bodyBold, TextTone::primary);
    top->addWidget(name, 1);
    top->addWidget(studentSignBadge(signedIn, accent));
    column->addLayout(top);
    column->addWidget(studentSignInfoRow(StatisticsGlyphs::Shape::clock, c.primaryInk,
                                         StudentSignDataPage::formatStartTime(record),
                                         QStringLiteral("studentSignStart")));
    const bool subscription = record.billingType.value_or(0) == 1;
    column->addWidget(studentSignInfoRow(subscription ? StatisticsGlyphs::Shape::person : StatisticsGlyphs::Shape::money,
                                         c.primaryInk, StudentSignDataPage::formatBillingText(record),
                                         QStringLiteral("studentSignBilling")));
    // The helper has checked that the reason holds a value, which is what makes the dereference
    // below valid.
    if (studentSignHasReason(record))
        column->addWidget(studentSignInfoRow(StatisticsGlyphs::Shape::hourglass, c.danger, *record.reason,
                                             QStringLiteral("studentSignReason")));
    // Mouse presses on labels and glyphs must reach the card, which is the widget whose clicked
    // signal opens the lesson. findChildren() goes through all depths but sees only what exists
    // now, so this loop has to stay after the last row is added.
    for (QWidget *child : card->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    return card;
}
} // namespace

// The start is text holding milliseconds since the epoch, read as local time. "1700000000000" is
// 14 November 2023, 22:13:20 in UTC, and the card shows that moment in the user's zone. Missing,
// blank or non-numeric text gives "--".
QString StudentSignDataPage::formatStartTime(const MemberSignItemEntity &record)
{
    bool ok = false;
    const qint64 milliseconds = record.startTime.value_or(QString()).trimmed().toLongLong(&ok);
    if (!ok)
        return QStringLiteral("--");
    return DateTimeUtil::DATEFORMAT_YYYY_MM_DD_SIMPLE_CN().format(QDateTime::fromMSecsSinceEpoch(milliseconds));
}

// Billing type 1 shows the subscription text and ignores the hours. Any other type, or none, shows
// the deducted hours, with a missing value counted as 0.
QString StudentSignDataPage::formatBillingText(const MemberSignItemEntity &record)
{
    if (record.billingType.value_or(0) == 1)
        return L()->statSubscriptionBilling();
    return L()->statLessonHourValue(LessonHourFormat::oneDecimal(record.reduceHour.value_or(0)));
}

StudentSignDataPage::StudentSignDataPage(const QVariant &arguments, QWidget *parent)
    : Page(parent)
    , m_logic(std::make_shared<StudentSignDataLogic>())
{
    setObjectName(QStringLiteral("studentSignDataPage"));
    AppTheme::setLook(this, Look::page);
    statisticsRegisterWhileOpen(this, m_logic);
    const auto l = L();
    const QVariantMap map = arguments.toMap();

    auto *bar = new AppBar(map.value(QStringLiteral("title")).toString(), this);
    connect(bar, &AppBar::backRequested, this, [this] { close(); });
    m_export = new QPushButton(QStringLiteral("⇪"), bar);
    m_export->setObjectName(QStringLiteral("studentSignExport"));
    m_export->setToolTip(l->statExportExcelTooltip());
    m_export->setAccessibleName(l->statExportExcelTooltip());
    AppTheme::setLook(m_export, Look::textButton);
    bar->addAction(m_export);
    // The returned task is not awaited. The export coroutine runs on by itself after the click
    // handler returns.
    connect(m_export, &QPushButton::clicked, this, [this] { m_logic->exportToExcel(); });

    auto *scroll = ScrollColumn::area();
    auto *host = new QWidget;
    scroll->setWidget(host);
    QVBoxLayout *column = ScrollColumn::column(host, 720, QMargins(16, 12, 16, 24), 10);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new GlyphView(StatisticsGlyphs::painter(StatisticsGlyphs::Shape::calendar),
                                    AppThemeColors::of(this).textSub, 16));
    header->addWidget(StatisticsListCard::label(map.value(QStringLiteral("subTitle")).toString(),
                                                TextRole::captionStrong, TextTone::sub,
                                                QStringLiteral("studentSignSubTitle")), 1);
    column->addLayout(header);
    m_list = new LazyRowColumn(scroll);
    m_list->setObjectName(QStringLiteral("studentSignRows"));
    // A card with an absence reason has one line more.
    m_list->setGapAfter(studentSignPlainKind, 10);
    m_list->setGapAfter(studentSignReasonKind, 10);
    column->addWidget(m_list);
    column->addStretch(1);
    m_body = new LoadStateLayout(scroll, nullptr, this);
    m_body->setRetryable(true);
    // Retrying calls initData() directly and not onInit(), since the filter from the route is
    // already stored in the logic object.
    connect(m_body, &LoadStateLayout::retryRequested, this, [this] { m_logic->initData(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_body, 1);

    // The connection must come before onInit(), which starts the load at once; a changed() emitted
    // earlier would be lost. Loading is set by hand because the first load does not emit changed()
    // until it has finished.
    connect(m_logic.get(), &StudentSignDataLogic::changed, this, &StudentSignDataPage::rebuild);
    m_body->setState(LoadState::State_Loading);
    m_logic->onInit(map);
}

void StudentSignDataPage::rebuild()
{
    m_body->setState(m_logic->loadState());
    // Count and callbacks are replaced together on each changed(), which the logic object emits
    // after swapping its records. This keeps the row indexes within the list that the callbacks
    // read.
    m_list->setRows({.count = int(m_logic->records().size()),
                     .kind = [this](int row) {
                         return studentSignHasReason(m_logic->records().at(row)) ? studentSignReasonKind
                                                                                 : studentSignPlainKind;
                     },
                     .make = [this](int row) {
                         const MemberSignItemEntity &record = m_logic->records().at(row);
                         StatisticsListCard *card = studentSignCard(record, this);
                         // The record is captured by value. A retry replaces the list in the logic
                         // object, and a reference held by an existing card would then dangle.
                         connect(card, &TapArea::clicked, this, [this, record] { m_logic->onItemClick(record); });
                         return static_cast<QWidget *>(card);
                     }});
}

#include "moc_student_sign_data_page.cpp"
