/*
 * Builds a page of a bar and one centred sentence, and picks the title such a page carries.
 * titleForRoute is static and needs no page, so a caller can work out the title before
 * constructing one. The constructor takes the title as given and keeps the arguments unread.
 */
#include "ui/app/placeholder_page.h"

#include "core/l10n/app_localizations.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/app_bar.h"

#include <QHash>
#include <QLabel>
#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(const QString &title, const QVariant &arguments, QWidget *parent)
    : Page(parent)
    , m_arguments(arguments)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new AppBar(title, this);
    connect(bar, &AppBar::backRequested, this, [this] { close(); });
    layout->addWidget(bar);

    auto *message = new QLabel(L()->placeholderNotReady(), this);
    message->setObjectName(QStringLiteral("placeholderMessage"));
    AppTypography::setRole(message, TextRole::body, TextTone::sub);
    // QLabel would otherwise guess from the text whether it is rich text.
    message->setTextFormat(Qt::PlainText);
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    // The bar names the screen; the body only says it is still to come.
    layout->addStretch(1);
    layout->addWidget(message);
    // Equal stretches above and below hold the sentence in the middle of the space under the bar.
    layout->addStretch(1);
}

QString PlaceholderPage::titleForRoute(const QString &route, const QVariant &arguments)
{
    const auto texts = L();
    using Getter = QString (AppTextAccessors::*)() const;
    // Built once, on the first call. It holds getters and not strings, so each call reads the
    // title from the texts current at that moment. Keys match exactly, including case.
    static const QHash<QString, Getter> titles{
        {QStringLiteral("/setting"), &AppLocalizations::settingTitle},
        {QStringLiteral("/userInfoPage"), &AppLocalizations::mineUserInfoTitle},
        {QStringLiteral("/FeedbackPage"), &AppLocalizations::feedbackTitle},
        {QStringLiteral("/BookingListPage"), &AppLocalizations::bookingTitle},
        {QStringLiteral("/changeMobilePage"), &AppLocalizations::mobileChangeTitle},
        {QStringLiteral("/statisticsPage"), &AppLocalizations::navStatistics},
        {QStringLiteral("/MemberUpcomingLessonPage"), &AppLocalizations::memberUpcomingTitle},
        {QStringLiteral("/ExportLessonPage"), &AppLocalizations::exportPageTitle},
        {QStringLiteral("/MemberLessonRecordPage"), &AppLocalizations::excelSheetName},
        {QStringLiteral("/SubscriptionIncomePage"), &AppLocalizations::statSubscriptionIncome},
        {QStringLiteral("/StatisticsConsumeIncomeDetail"), &AppLocalizations::statConsumedIncome},
        {QStringLiteral("/StudentSignDataPage"), &AppLocalizations::statAttendanceData},
        {QStringLiteral("/statisticsLessonHourList"), &AppLocalizations::statStudentConsumption},
        {QStringLiteral("/statisticsLessonPriceList"), &AppLocalizations::statIncomeData},
        {QStringLiteral("/statisticsLessonListPageWidget"), &AppLocalizations::statLessonProgress},
    };
    // Arguments that are not a map, or have no "title", give an empty string here, and so does a
    // title of spaces only; all of these fall through to the table. " Lessons " comes back as
    // "Lessons".
    const QString given = arguments.toMap().value(QStringLiteral("title")).toString().trimmed();
    if (!given.isEmpty())
        return given;
    if (const auto found = titles.constFind(route); found != titles.cend())
        return (texts.get()->*(*found))();
    // Neither source had a title: the caller gets an empty string.
    return {};
}
#include "moc_placeholder_page.cpp"
