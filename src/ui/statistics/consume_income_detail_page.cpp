/*
 * Lays out the consumed income page and keeps it in step with its logic object. The constructor
 * creates and registers the logic, builds the bar, period band and body, then connects changed()
 * and starts the logic with the route's arguments. From then on data flows one way: each changed()
 * runs rebuild(), which reads state, records and totals from the logic and refreshes the body, the
 * rows and the summary strip. The registration is withdrawn when the page closes, or in the
 * destructor.
 */
#include "ui/statistics/consume_income_detail_page.h"

#include "core/app/service_locator.h"
#include "core/l10n/app_localizations.h"
#include "core/util/consume_income_excel_export.h"
#include "ui/statistics/consume_income_card.h"
#include "ui/statistics/consume_income_detail_logic.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/lazy_row_column.h"
#include "ui/widgets/load_state_layout.h"
#include "ui/widgets/scroll_column.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
QLabel *consumeIncomeLabel(const QString &text, TextRole role, TextTone tone, const QString &name = {})
{
    auto *label = new QLabel(text);
    AppTypography::setRole(label, role, tone);
    // Without a name the object name stays unset. The names given here let a child be looked up
    // later.
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

// One line, cut with an ellipsis when the column is too narrow.
class ConsumeIncomeElidedLabel : public QLabel {
public:
    explicit ConsumeIncomeElidedLabel(const QString &text)
        : m_full(text)
    {
        setText(text);
        // Assistive tools still get the whole text after the visible one has been cut.
        setAccessibleName(text);
        setMinimumWidth(0);
        // Ignored makes the layout disregard the label's size hints. With another policy the
        // text's own width would act as a minimum, so the column could not get narrow enough for
        // the ellipsis to apply.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // Cuts from the full text and not from the current one, so a label that was shortened
        // regains its characters when the column widens.
        setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width()));
        QLabel::resizeEvent(event);
    }

private:
    QString m_full;
};

// Builds one figure with its caption below. The result has no parent yet: the layout it is added
// to gives it one, and rebuild() relies on that to find and delete it.
QWidget *consumeIncomeSummaryItem(const QString &value, TextTone tone, const QString &label, const QString &name)
{
    auto *item = new QWidget;
    auto *column = new QVBoxLayout(item);
    column->setContentsMargins(4, 0, 4, 0);
    column->setSpacing(4);
    auto *figure = new ConsumeIncomeElidedLabel(value);
    figure->setObjectName(name);
    AppTypography::setRole(figure, TextRole::cardTitle, tone);
    figure->setAlignment(Qt::AlignCenter);
    column->addWidget(figure);
    auto *caption = consumeIncomeLabel(label, TextRole::caption, TextTone::sub);
    caption->setAlignment(Qt::AlignCenter);
    column->addWidget(caption);
    return item;
}

QWidget *consumeIncomeDivider(Qt::Orientation orientation)
{
    auto *line = new QWidget;
    AppTheme::setLook(line, Look::divider);
    // Just the thickness is fixed; the length follows the layout. A vertical divider is therefore
    // 1 px wide and as tall as its row.
    if (orientation == Qt::Vertical)
        line->setFixedWidth(1);
    else
        line->setFixedHeight(1);
    return line;
}

QWidget *consumeIncomeEmptyView()
{
    const auto l = L();
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("consumeIncomeEmpty"));
    auto *column = new QVBoxLayout(view);
    // The stretches of 2 above and 3 below put the group a little over the middle: of 500 px to
    // spare, 200 go above it and 300 below.
    column->addStretch(2);
    auto *icon = consumeIncomeLabel(QStringLiteral("🧾"), TextRole::display, TextTone::sub);
    AppTheme::setLook(icon, Look::tile);
    icon->setFixedSize(88, 88);
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto *title = consumeIncomeLabel(l->statNoConsumeDetail(), TextRole::bodyMedium, TextTone::primary);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *hint = consumeIncomeLabel(l->statNoConsumeDetailHint(), TextRole::caption, TextTone::sub);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    column->addWidget(hint);
    column->addStretch(3);
    return view;
}
} // namespace

ConsumeIncomeDetailPage::ConsumeIncomeDetailPage(const QVariant &arguments, QWidget *parent)
    : Page(parent)
    , m_logic(std::make_shared<ConsumeIncomeDetailLogic>())
{
    setObjectName(QStringLiteral("consumeIncomeDetailPage"));
    AppTheme::setLook(this, Look::page);
    // Registered by type, so locate() can find this page's logic until release() takes it out.
    ServiceLocator::instance().put(m_logic);
    const auto l = L();

    auto *bar = new AppBar(QString(), this);
    connect(bar, &AppBar::backRequested, this, [this] { close(); });
    m_export = new QPushButton(QStringLiteral("⇪"), bar);
    m_export->setObjectName(QStringLiteral("consumeIncomeExport"));
    m_export->setToolTip(l->statExportExcelTooltip());
    m_export->setAccessibleName(l->statExportExcelTooltip());
    AppTheme::setLook(m_export, Look::textButton);
    bar->addAction(m_export);
    // QCoro coroutines start running when called, so the click handler needs no await on the
    // returned task.
    connect(m_export, &QPushButton::clicked, this, [this] { m_logic->exportToExcel(); });

    auto *band = new QWidget(this);
    band->setFixedHeight(78);
    auto *bandColumn = new QVBoxLayout(band);
    bandColumn->setContentsMargins(16, 8, 16, 8);
    auto *periodRow = new QHBoxLayout;
    periodRow->addWidget(consumeIncomeLabel(QStringLiteral("ⓘ"), TextRole::caption, TextTone::sub));
    auto *period = consumeIncomeLabel(QString(), TextRole::bodySmall, TextTone::primary,
                                      QStringLiteral("consumeIncomeSubTitle"));
    periodRow->addWidget(period, 1);
    bandColumn->addLayout(periodRow);
    auto *hint = consumeIncomeLabel(l->statConsumeDetailHint(), TextRole::caption, TextTone::warn,
                                    QStringLiteral("consumeIncomeHint"));
    hint->setWordWrap(true);
    bandColumn->addWidget(hint);

    auto *success = new QWidget;
    auto *successColumn = new QVBoxLayout(success);
    successColumn->setContentsMargins(0, 0, 0, 0);
    // Stays an empty widget until rebuild() fills it after a successful load; it sits outside the
    // scroll area, so the totals remain visible while the rows scroll.
    auto *summary = new QWidget(success);
    summary->setObjectName(QStringLiteral("consumeIncomeSummary"));
    successColumn->addWidget(summary);
    auto *scroll = ScrollColumn::area(success);
    auto *host = new QWidget;
    scroll->setWidget(host);
    QVBoxLayout *column = ScrollColumn::column(host, 720, QMargins(16, 8, 16, 16), 0);
    m_list = new LazyRowColumn(scroll);
    m_list->setObjectName(QStringLiteral("consumeIncomeRows"));
    m_list->setGapAfter(0, 12);
    column->addWidget(m_list);
    column->addStretch(1);
    successColumn->addWidget(scroll, 1);
    m_body = new LoadStateLayout(success, consumeIncomeEmptyView(), this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(band);
    layout->addWidget(m_body, 1);

    // Connected before onInit(), so a changed() emitted during that call already reaches
    // rebuild(). The widgets rebuild() uses, m_body, m_list and the summary, must exist by this
    // point.
    connect(m_logic.get(), &ConsumeIncomeDetailLogic::changed, this, &ConsumeIncomeDetailPage::rebuild);
    // The connection is kept so that the destructor can cut it.
    m_onClosed = connect(this, &Page::closed, this, [this] { release(); });
    m_logic->onInit(arguments);
    // Title and subtitle come from the arguments, so they can be read only after onInit(). An
    // empty subtitle hides its label.
    bar->setTitle(m_logic->title());
    period->setText(m_logic->subTitle());
    period->setVisible(!m_logic->subTitle().isEmpty());
}

ConsumeIncomeDetailPage::~ConsumeIncomeDetailPage()
{
    // Cut first: a closed() emitted later, while the base classes are being destroyed, must not
    // call release() on a page whose own members are gone.
    disconnect(m_onClosed);
    release();
}

// Can run twice, on closing and again in the destructor. The pointer comparison removes the
// registration only while it is this page's own, so a logic that another page has since put under
// the same type stays registered.
void ConsumeIncomeDetailPage::release()
{
    if (locate<ConsumeIncomeDetailLogic>() == m_logic.get())
        ServiceLocator::instance().remove<ConsumeIncomeDetailLogic>();
}

// Renders the logic's current state from scratch, so it may run any number of times and in any
// state.
void ConsumeIncomeDetailPage::rebuild()
{
    const ConsumeIncomeDetailLogic &logic = *m_logic;
    m_body->setState(logic.loadState());
    // Outside the success state the list gets 0 rows, even if the logic still holds records from
    // an earlier load.
    const int shown = logic.loadState() == LoadState::State_Success ? int(logic.records().size()) : 0;
    // The callback reads the records when a row is made, not now. The logic must therefore emit
    // changed() whenever it replaces its records, or a row index could lie beyond the new list.
    m_list->setRows({.count = shown, .kind = {}, .make = [this](int row) {
                         return new ConsumeIncomeCard(m_logic->records().at(row));
                     }});
    auto *summary = findChild<QWidget *>(QStringLiteral("consumeIncomeSummary"));
    // Deleting a layout does not delete the widgets it managed, so the old items go first and the
    // layout after them. The old layout has to go as well, because a widget that has one does not
    // accept another. On the first run there is none.
    if (summary->layout()) {
        qDeleteAll(summary->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
        delete summary->layout();
    }
    if (logic.loadState() != LoadState::State_Success)
        return;
    const auto l = L();
    auto *strip = new QHBoxLayout(summary);
    strip->setContentsMargins(16, 12, 16, 4);
    // The three figures have stretch 1 and the dividers none, so the figures share the remaining
    // width equally.
    strip->addWidget(consumeIncomeSummaryItem(ConsumeIncomeCard::yuan(logic.totalAmount()), TextTone::warn,
                                              l->statConsumeAmount(), QStringLiteral("consumeIncomeTotalAmount")), 1);
    strip->addWidget(consumeIncomeDivider(Qt::Vertical));
    strip->addWidget(consumeIncomeSummaryItem(l->statLessonHourValue(ConsumeIncomeExcelExport::formatHour(logic.totalHour())),
                                              TextTone::accent, l->statConsumedHours(),
                                              QStringLiteral("consumeIncomeTotalHours")), 1);
    strip->addWidget(consumeIncomeDivider(Qt::Vertical));
    strip->addWidget(consumeIncomeSummaryItem(l->statRecordUnit(int(logic.records().size())), TextTone::primary,
                                              l->statRecordCount(), QStringLiteral("consumeIncomeRecordCount")), 1);
}
#include "moc_consume_income_detail_page.cpp"
