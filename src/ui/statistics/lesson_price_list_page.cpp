/*
 * Shows a period's payment records as a list of cards under a bar with an export button. The
 * constructor builds the bar, the subtitle strip and the body, connects the logic's changed signal
 * to rebuild and only then hands over the route's arguments, which starts the load. Each change
 * sends the logic's load state to the body and gives the list new row callbacks, which build a
 * card from the record at the row's index. The sign of a record's hours decides its word, colour
 * and glyph.
 */
#include "ui/statistics/lesson_price_list_page.h"

#include "core/l10n/app_localizations.h"
#include "core/util/hour_number.h"
#include "core/util/payment_record_excel_export.h"
#include "ui/statistics/lesson_price_list_logic.h"
#include "ui/statistics/statistics_badge.h"
#include "ui/statistics/statistics_glyphs.h"
#include "ui/statistics/statistics_list_card.h"
#include "ui/statistics/statistics_page_registration.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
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
constexpr QRgb lessonPriceGiftInk = 0xFFC77B22;
constexpr QRgb lessonPriceGiftFill = 0xFFFDF3E2;

// One ink serves both parts: the glyph takes it as it is and the square behind it at 12 percent
// opacity. Both colours are written with their alpha (HexArgb), since the plain name() form drops
// it and the fill would come out solid.
QLabel *lessonPriceTintedSquare(const QString &glyph, const QColor &ink)
{
    auto *icon = new QLabel(glyph);
    icon->setObjectName(QStringLiteral("lessonPriceIcon"));
    icon->setFixedSize(36, 36);
    icon->setAlignment(Qt::AlignCenter);
    QColor fill = ink;
    fill.setAlphaF(0.12);
    AppTypography::setRole(icon, TextRole::glyph);
    icon->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px; }")
                            .arg(ink.name(QColor::HexArgb), fill.name(QColor::HexArgb)));
    return icon;
}

// Builds one line of a card: glyph and caption on the left, the value right-aligned in the
// remaining width. The value label gets the layout's whole stretch, so a long name takes space
// from the value and not from the caption. The name becomes the value label's object name.
QWidget *lessonPriceInfoRow(StatisticsGlyphs::Shape shape, const QColor &ink, const QString &label,
                            const QString &value, TextRole valueRole, const QColor &valueInk, const QString &name)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new GlyphView(StatisticsGlyphs::painter(shape), ink, 16, row));
    layout->addWidget(StatisticsListCard::label(label, TextRole::caption, TextTone::sub, {}, row));
    auto *text = new ElidedLabel(value, row);
    text->setObjectName(name);
    AppTypography::setRole(text, valueRole, TextTone::primary);
    // An invalid colour, which is what a default QColor() is, means that the value keeps the
    // colour of its text role.
    if (valueInk.isValid())
        text->setStyleSheet(QStringLiteral("color: %1;").arg(valueInk.name()));
    text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(text, 1);
    return row;
}

// Builds the card of one record from top to bottom: glyph, type word and serial number beside the
// hours, a divider, then the student, amount and time lines and the remark if there is one. The
// record's fields are optional, so each is tested or given a fallback before use. The themed
// widget only supplies the colours, as the card has no parent yet.
QWidget *lessonPriceCard(const PaymentRecordEntity &record, const QWidget *themed)
{
    const auto l = L();
    const AppThemeColors &c = AppThemeColors::of(themed);
    const QString word = LessonPriceListPage::getTypeText(record.lessonHour);
    const QColor ink = LessonPriceListPage::getTypeColor(record.lessonHour, themed);
    auto *card = new StatisticsListCard(false);
    card->setObjectName(QStringLiteral("lessonPriceCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    // Absent hours have to be tested first, because the later tests dereference the value. Hours
    // of 10 give the plus glyph; 0 and -2 both give the minus glyph, in step with getTypeColor,
    // which puts 0 on the refund side too.
    const QString glyph = !record.lessonHour ? QStringLiteral("¥") : *record.lessonHour > 0 ? QStringLiteral("⊕")
                                                                                             : QStringLiteral("⊖");
    top->addWidget(lessonPriceTintedSquare(glyph, ink));
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    auto *wordRow = new QHBoxLayout;
    wordRow->setSpacing(6);
    auto *wordLabel = StatisticsListCard::label(word, TextRole::bodyBold, TextTone::primary,
                                                QStringLiteral("lessonPriceType"));
    wordRow->addWidget(wordLabel);
    // Hours were added but nothing was paid. An absent price counts as 0, so 5 hours without a
    // price get the badge, 5 hours at 100 do not, and -5 hours without a price do not either,
    // because the hours fail the first test.
    const bool gift = record.lessonHour.value_or(0) > 0 && record.price.value_or(0) <= 0;
    if (gift) {
        auto *badge = new StatisticsBadge(QStringLiteral("赠课"), {QColor::fromRgba(lessonPriceGiftInk),
                                                                   QColor::fromRgba(lessonPriceGiftFill), 4, {6, 1, 6, 1}});
        badge->setObjectName(QStringLiteral("lessonPriceGift"));
        wordRow->addWidget(badge);
    }
    wordRow->addStretch(1);
    names->addLayout(wordRow);
    // Without an id the label is still added, with empty text.
    auto *serial = new ElidedLabel(record.id ? l->statSerialNo(*record.id) : QString());
    serial->setObjectName(QStringLiteral("lessonPriceSerial"));
    AppTypography::setRole(serial, TextRole::caption, TextTone::mute);
    names->addWidget(serial);
    top->addLayout(names, 1);
    auto *figures = new QVBoxLayout;
    figures->setSpacing(2);
    auto *hours = StatisticsListCard::label(record.getLessonHourStr(), TextRole::cardTitle, TextTone::primary,
                                            QStringLiteral("lessonPriceHours"));
    hours->setStyleSheet(QStringLiteral("color: %1;").arg(ink.name()));
    hours->setAlignment(Qt::AlignRight);
    figures->addWidget(hours);
    auto *unit = StatisticsListCard::label(l->commonLessonHourUnitSuffix().trimmed(), TextRole::small,
                                           TextTone::mute);
    unit->setAlignment(Qt::AlignRight);
    figures->addWidget(unit);
    top->addLayout(figures);
    column->addLayout(top);

    auto *line = new QWidget;
    AppTheme::setLook(line, Look::divider);
    line->setFixedHeight(1);
    column->addWidget(line);
    column->addWidget(lessonPriceInfoRow(StatisticsGlyphs::Shape::person, c.primaryInk, l->statOperatorStudent(),
                                         record.name.value_or(QString()), TextRole::caption, QColor(),
                                         QStringLiteral("lessonPriceStudent")));
    // The type word is also put into the captions of the amount and time lines, so they follow the
    // record's type. An absent price is shown as 0.
    column->addWidget(lessonPriceInfoRow(StatisticsGlyphs::Shape::money, c.primaryInk, l->statAmountLabel(word),
                                         l->statYuanAmount(HourNumber::shortestReal(record.price.value_or(0))),
                                         TextRole::captionBold, ink, QStringLiteral("lessonPriceAmount")));
    column->addWidget(lessonPriceInfoRow(StatisticsGlyphs::Shape::clock, c.primaryInk, l->statTimeLabel(word),
                                         record.createDate.value_or(QString()), TextRole::caption, QColor(),
                                         QStringLiteral("lessonPriceTime")));
    // An absent and an empty remark are treated alike and add no row. The kind callback in rebuild
    // makes the same test to tell the list which cards are taller, so the two conditions must
    // change together.
    if (record.remark && !record.remark->isEmpty()) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(StatisticsListCard::label(QStringLiteral("✎"), TextRole::caption, TextTone::sub), 0, Qt::AlignTop);
        row->addWidget(StatisticsListCard::label(l->statNotes(), TextRole::caption, TextTone::sub), 0, Qt::AlignTop);
        auto *remark = StatisticsListCard::label(*record.remark, TextRole::caption, TextTone::primary,
                                                 QStringLiteral("lessonPriceRemark"));
        remark->setWordWrap(true);
        remark->setAlignment(Qt::AlignRight | Qt::AlignTop);
        // Limits the remark to two lines of the label's font plus 2 pixels: a line spacing of 16
        // gives 34. Longer text is cut off there, and the tooltip set next carries the full
        // remark.
        remark->setMaximumHeight(remark->fontMetrics().lineSpacing() * 2 + 2);
        remark->setToolTip(*record.remark);
        row->addWidget(remark, 1);
        column->addLayout(row);
    }
    return card;
}

// The stretches of 2 above and 3 below place the group a little higher than the middle: of 500
// spare pixels, 200 go above it and 300 below.
QWidget *lessonPriceEmptyView(const QString &title)
{
    const auto l = L();
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("lessonPriceEmpty"));
    auto *column = new QVBoxLayout(view);
    column->addStretch(2);
    auto *icon = StatisticsListCard::label(QStringLiteral("🧾"), TextRole::display, TextTone::sub);
    AppTheme::setLook(icon, Look::tile);
    icon->setFixedSize(88, 88);
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto *text = StatisticsListCard::label(l->statNoRecords(title), TextRole::bodyMedium, TextTone::primary,
                                           QStringLiteral("lessonPriceEmptyText"));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    auto *hint = StatisticsListCard::label(l->statNoRecordsHint(), TextRole::caption, TextTone::sub);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    column->addWidget(hint);
    column->addStretch(3);
    return view;
}
} // namespace

// The word comes from the workbook export's own function, so the cards and the exported file name
// a record's type the same way.
QString LessonPriceListPage::getTypeText(std::optional<double> lessonHour)
{
    return PaymentRecordExcelExport::typeText(lessonHour);
}

// Absent hours return the muted colour before the value is dereferenced. Hours of exactly 0 are
// not above 0 and so take the danger colour.
QColor LessonPriceListPage::getTypeColor(std::optional<double> lessonHour, const QWidget *themed)
{
    const AppThemeColors &c = AppThemeColors::of(themed);
    if (!lessonHour)
        return c.textMute;
    return *lessonHour > 0 ? c.success : c.danger;
}

LessonPriceListPage::LessonPriceListPage(const QVariant &arguments, QWidget *parent)
    : Page(parent)
    , m_logic(std::make_shared<LessonPriceListLogic>())
{
    setObjectName(QStringLiteral("lessonPriceListPage"));
    AppTheme::setLook(this, Look::page);
    statisticsRegisterWhileOpen(this, m_logic);
    const auto l = L();
    const QVariantMap map = arguments.toMap();
    const QString title = map.value(QStringLiteral("title")).toString();

    auto *bar = new AppBar(title, this);
    connect(bar, &AppBar::backRequested, this, [this] { close(); });
    m_export = new QPushButton(QStringLiteral("⇪"), bar);
    m_export->setObjectName(QStringLiteral("lessonPriceExport"));
    m_export->setToolTip(l->statExportExcelTooltip());
    m_export->setAccessibleName(l->statExportExcelTooltip());
    AppTheme::setLook(m_export, Look::textButton);
    bar->addAction(m_export);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle. The retry handler below relies on the same behaviour.
    connect(m_export, &QPushButton::clicked, this, [this] { m_logic->exportToExcel(); });

    auto *strip = new QWidget(this);
    auto *stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(16, 8, 16, 8);
    stripRow->addWidget(StatisticsListCard::label(QStringLiteral("ⓘ"), TextRole::caption, TextTone::sub));
    stripRow->addWidget(StatisticsListCard::label(map.value(QStringLiteral("subTitle")).toString(), TextRole::bodySmall,
                                                  TextTone::primary, QStringLiteral("lessonPriceSubTitle")), 1);

    auto *scroll = ScrollColumn::area();
    auto *host = new QWidget;
    scroll->setWidget(host);
    QVBoxLayout *column = ScrollColumn::column(host, 720, QMargins(16, 4, 16, 24), 0);
    m_list = new LazyRowColumn(scroll);
    m_list->setObjectName(QStringLiteral("lessonPriceRows"));
    // A card with a remark has one line more.
    m_list->setGapAfter(0, 12);
    // The list has two row kinds, 0 without and 1 with a remark, as rebuild assigns them. Each
    // needs its own gap, and equal values keep the cards evenly spaced.
    m_list->setGapAfter(1, 12);
    column->addWidget(m_list);
    column->addStretch(1);
    m_body = new LoadStateLayout(scroll, lessonPriceEmptyView(title), this);
    m_body->setRetryable(true);
    connect(m_body, &LoadStateLayout::retryRequested, this, [this] { m_logic->loadData(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(strip);
    layout->addWidget(m_body, 1);

    // The connection and the widgets that rebuild uses must exist before onInit. The load runs
    // straight away up to its first real wait, so an early failure could emit changed before
    // onInit returns, and without the connection the page would stay on the loading view.
    connect(m_logic.get(), &LessonPriceListLogic::changed, this, &LessonPriceListPage::rebuild);
    m_body->setState(LoadState::State_Loading);
    m_logic->onInit(map);
}

// Runs on each changed signal and replaces the row description as a whole. The callbacks hold no
// copy of the records but look them up by index when called, so the count given here must match
// the logic's list. It does as long as the logic emits changed after replacing its records.
void LessonPriceListPage::rebuild()
{
    m_body->setState(m_logic->loadState());
    m_list->setRows({.count = int(m_logic->records().size()),
                     .kind = [this](int row) {
                         // records() returns the list itself by reference, so this reference
                         // points into the logic's list and not into a temporary copy.
                         const std::optional<QString> &remark = m_logic->records().at(row).remark;
                         return remark && !remark->isEmpty() ? 1 : 0;
                     },
                     .make = [this](int row) { return lessonPriceCard(m_logic->records().at(row), this); }});
}

#include "moc_lesson_price_list_page.cpp"
