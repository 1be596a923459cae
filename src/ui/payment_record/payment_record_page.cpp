/*
 * Builds one student's payment records screen: a bar with refresh actions above a body that shows
 * loading, error, empty or the list. The page holds no records itself; it asks PaymentRecordLogic
 * for work, and on its refreshRequested signal copies the logic's whole state into the widgets.
 * The logic is registered with ServiceLocator from construction until the page closes or is
 * destroyed. Cards send back only a record id, and the edit and delete coroutines look the record
 * up again before opening a dialog. Those coroutines can outlive the page, so they check for it
 * after the dialog returns.
 */
#include "ui/payment_record/payment_record_page.h"

#include "core/app/service_locator.h"
#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "core/util/hour_number.h"
#include "core/util/payment_record_amount.h"
#include "ui/payment_record/payment_record_card.h"
#include "ui/payment_record/payment_record_dialogs.h"
#include "ui/payment_record/payment_record_logic.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/load_state_layout.h"
#include "ui/widgets/refresh_list.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace {
// The empty state's picture: a receipt in a filled circle.
class PaymentRecordEmptyPicture : public QWidget {
public:
    explicit PaymentRecordEmptyPicture(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(88, 88);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppThemeColors &c = AppThemeColors::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(c.surface2);
        painter.drawEllipse(QRectF(rect()));
        painter.setPen(QPen(c.textSub, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        QPolygonF paper{{30, 24}, {58, 24}, {58, 64}, {53, 60}, {48, 64}, {44, 60}, {40, 64}, {35, 60}, {30, 64}};
        painter.drawPolygon(paper);
        painter.drawLine(QPointF(36, 34), QPointF(52, 34));
        painter.drawLine(QPointF(36, 42), QPointF(52, 42));
        painter.drawLine(QPointF(36, 50), QPointF(46, 50));
    }
};

// Returns a view without a parent, which the constructor hands to LoadStateLayout. The stretches
// of 2 above and 3 below leave the content a little above the middle: of 100 spare pixels, 40 go
// above and 60 below.
QWidget *paymentRecordEmptyView()
{
    const auto texts = L();
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("paymentRecordEmpty"));
    auto *layout = new QVBoxLayout(view);
    layout->addStretch(2);
    auto *content = new QWidget(view);
    auto *column = new QVBoxLayout(content);
    column->setSpacing(10);
    column->addWidget(new PaymentRecordEmptyPicture(content), 0, Qt::AlignHCenter);
    auto *title = new QLabel(texts->payEmpty(), content);
    AppTypography::setRole(title, TextRole::bodyMedium, TextTone::primary);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *hint = new QLabel(texts->payEmptyHint(), content);
    AppTypography::setRole(hint, TextRole::caption, TextTone::primary);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    column->addWidget(hint);
    // Faded as a whole, picture and texts alike.
    auto *fade = new QGraphicsOpacityEffect(content);
    fade->setOpacity(0.4);
    content->setGraphicsEffect(fade);
    layout->addWidget(content);
    layout->addStretch(3);
    return view;
}
} // namespace

// The signals are connected before onInit, the last step, so a state change it announces at once
// already reaches refresh() with the list and body in place.
PaymentRecordPage::PaymentRecordPage(const QVariant &argument, QWidget *parent)
    : Page(parent)
    , m_logic(std::make_shared<PaymentRecordLogic>())
{
    setObjectName(QStringLiteral("paymentRecordPage"));
    AppTheme::setLook(this, Look::page);
    ServiceLocator::instance().put(m_logic);
    const auto texts = L();

    auto *bar = new AppBar(texts->lessonHourOperationRecord(), this);
    connect(bar, &AppBar::backRequested, this, [this] { close(QVariant::fromValue(m_logic->member())); });
    m_list = new RefreshList;
    auto *actions = m_list->createBarActions(bar);
    bar->addAction(actions);
    m_list->installRefreshShortcut(this);

    m_body = new LoadStateLayout(m_list, paymentRecordEmptyView(), this);
    m_body->setRetryable(true);
    connect(m_body, &LoadStateLayout::retryRequested, this, [this] { m_logic->onRefresh(); });
    connect(m_list, &RefreshList::refreshRequested, this, [this] {
        m_refreshAsked = true;
        m_logic->onRefresh();
    });
    connect(m_list, &RefreshList::loadMoreRequested, this, [this] { m_logic->onLoadMore(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_body, 1);

    connect(m_logic.get(), &PaymentRecordLogic::refreshRequested, this, &PaymentRecordPage::refresh);
    // The note of a refresh the tutor asked for; "已刷新" is the list's wording for it.
    connect(m_logic.get(), &PaymentRecordLogic::refreshed, this, [this] {
        // The exchange reads and clears the flag in one step, so one request gives at most one
        // note and the first load gives none.
        if (std::exchange(m_refreshAsked, false))
            m_list->showRefreshDone(QStringLiteral("已刷新"));
    });
    m_onClosed = connect(this, &Page::closed, this, [this] { release(); });
    m_logic->onInit(argument);
}

// Covers a page destroyed without being closed. Disconnecting first keeps a late closed signal
// from running the lambda on a page already being torn down.
PaymentRecordPage::~PaymentRecordPage()
{
    disconnect(m_onClosed);
    release();
}

// Removes the registered logic only when it is this page's own, since a page opened later may have
// put its own there. That check also lets closing and destruction both call this.
void PaymentRecordPage::release()
{
    if (locate<PaymentRecordLogic>() == m_logic.get())
        ServiceLocator::instance().remove<PaymentRecordLogic>();
}

void PaymentRecordPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close(QVariant::fromValue(m_logic->member()));
        return;
    }
    Page::keyPressEvent(event);
}

void PaymentRecordPage::refresh()
{
    const PaymentRecordLogic &logic = *m_logic;
    m_list->setRefreshing(logic.isRefreshing());
    switch (logic.listState()) {
    case PaymentRecordLogic::ListState::loading:
        m_body->setState(LoadState::State_Loading);
        break;
    case PaymentRecordLogic::ListState::failed:
        m_body->setState(LoadState::State_Error);
        break;
    case PaymentRecordLogic::ListState::empty:
        m_body->setState(LoadState::State_Empty);
        break;
    case PaymentRecordLogic::ListState::shown:
        m_body->setState(LoadState::State_Success);
        break;
    }
    // Cards follow the records by id and amount: kept where unchanged, made for new ones.
    m_list->setRows({.count = int(logic.records().size()),
                     .kind = {},
                     .make =
                         [this](int row) {
                             auto *card = new PaymentRecordCard(m_logic->records().at(row));
                             connect(card, &PaymentRecordCard::deleteRequested, this,
                                     [this](const QString &id) { confirmDelete(id); });
                             connect(card, &PaymentRecordCard::editRequested, this,
                                     [this](const QString &id) { editAmount(id); });
                             return card;
                         },
                     .key =
                         [this](int row) -> QString {
                             const PaymentRecordEntity &record = m_logic->records().at(row);
                             // The newline keeps the two parts apart: id 1 with amount 23 and id
                             // 12 with amount 3 would otherwise both read 123. A new amount
                             // changes the key, so the edited record gets a fresh card.
                             return record.id.value_or(QString()) + u'\n' + PaymentRecordCard::amountText(record);
                         }});
    m_list->setFooter(logic.more());
}

QCoro::Task<void> PaymentRecordPage::editAmount(QString recordId)
{
    const std::optional<PaymentRecordEntity> record = m_logic->record(recordId);
    // The record may have left the list since the card was made, and a refund has no amount to
    // edit here.
    if (!record || PaymentRecordLogic::isRefund(*record))
        co_return;
    QPointer<PaymentRecordPage> self(this);
    // The weak pointer keeps the dialog's save function from holding the logic alive; once locked,
    // held keeps it alive until the update has finished.
    std::weak_ptr<PaymentRecordLogic> logic = m_logic;
    PaymentRecordAmountDialog::Save save = [logic, recordId](QString text) -> QCoro::Task<bool> {
        if (const std::shared_ptr<PaymentRecordLogic> held = logic.lock())
            co_return co_await held->updateRenewAmount(recordId, std::move(text));
        co_return false;
    };
    const QString amount = PaymentRecordAmount::format(record->price);
    const bool saved = co_await PaymentRecordAmountDialog::show(this, amount, std::move(save));
    // The page may have been destroyed while the dialog was open, so self is tested before this is
    // used again.
    if (!self || !saved)
        co_return;
    // A moment after the dialog has gone, so the toast is not lost in its closing.
    QTimer::singleShot(300, this, [] {
        // Bound to the page, the timer dies with it, so no toast comes if the page is destroyed
        // within the 300 ms.
        if (LoadingOverlay *overlay = LoadingOverlay::find())
            overlay->showSuccess(L()->payRenewAmountUpdated());
    });
}

QCoro::Task<void> PaymentRecordPage::confirmDelete(QString recordId)
{
    const std::optional<PaymentRecordEntity> record = m_logic->record(recordId);
    if (!record)
        co_return;
    QPointer<PaymentRecordPage> self(this);
    // Without a member the total counts as 0.
    const double total = m_logic->member() ? m_logic->member()->total : 0;
    // Shows the hours before and after: a total of 20 and a record of 5 hours give 20 and 15. A
    // record without hours leaves both the same.
    PaymentRecordDeletion deletion{HourNumber::plainReal(total),
                                   HourNumber::plainReal(total - record->lessonHour.value_or(0))};
    const std::optional<bool> answer = co_await PaymentRecordDeleteDialog::show(this, std::move(deletion));
    if (!self || !answer || !*answer)
        co_return;
    co_await m_logic->deleteRecord(recordId);
}
#include "moc_payment_record_page.cpp"
