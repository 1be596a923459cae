#include "ui/dialog/modal_sheet.h"

#include "core/service/form_write.h"
#include "core/util/async_event.h"
#include "ui/routers/typed_input.h"
#include "ui/widgets/drop_shadow.h"
#include "ui/widgets/scrim.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {
// Black at 45 %, the dialogs' barrier: at the side panels' 26 % a primary button under a sheet
// still read as lit.
constexpr int scrimAlpha = 0x73;
// The dialogs' and sheets' corner (16 to 20); under this blur the difference does not show.
constexpr int panelCornerRadius = 20;

// What Tab stops at inside a panel, in the window's focus order.
QList<QWidget *> modalSheetTabStops(QWidget *panel)
{
    QList<QWidget *> stops;
    QWidget *widget = panel;
    do {
        if ((widget == panel || panel->isAncestorOf(widget)) && (widget->focusPolicy() & Qt::TabFocus)
            && widget->isEnabled() && widget->isVisibleTo(panel))
            stops.append(widget);
        widget = widget->nextInFocusChain();
    } while (widget && widget != panel);
    return stops;
}

QPushButton *modalSheetDefaultButton(QWidget *panel)
{
    for (QPushButton *button : panel->findChildren<QPushButton *>())
        if (button->isDefault() && button->isEnabled() && button->isVisibleTo(panel))
            return button;
    return nullptr;
}
} // namespace

ModalSheet::ModalSheet(QWidget *anchor, QWidget *panel, bool dismissible)
    : QWidget(anchor->window())
    , m_panel(panel)
    , m_focusReturn(this)
    , m_dismissible(dismissible)
{
    m_focusReturn.remember();
    setObjectName(QStringLiteral("modalSheet"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    Scrim::setDarkens(this, true);
    m_panel->setParent(this);
    DropShadow::set(m_panel, {.blurRadius = 32, .offset = QPoint(0, 8), .cornerRadius = panelCornerRadius});
    parentWidget()->installEventFilter(this);
    // A panel whose content grows or shrinks is placed again.
    m_panel->installEventFilter(this);
    setGeometry(parentWidget()->rect());
    placePanel();
    m_backdrop.takeFromWindow();
    show();
    raise();
    // Enter goes to the default button; without one the first stop, so Tab starts inside.
    QWidget *first = modalSheetDefaultButton(m_panel);
    if (!first) {
        const QList<QWidget *> stops = modalSheetTabStops(m_panel);
        first = stops.isEmpty() ? m_panel : stops.first();
    }
    first->setFocus(Qt::OtherFocusReason);
}

bool ModalSheet::focusNextPrevChild(bool next)
{
    const QList<QWidget *> stops = modalSheetTabStops(m_panel);
    if (stops.isEmpty())
        return true;
    const qsizetype at = stops.indexOf(QApplication::focusWidget());
    const qsizetype count = stops.size();
    const qsizetype to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    stops.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

ModalSheet::~ModalSheet()
{
    // The question goes with this sheet, and what it tells as it closes must not reach a sheet
    // on its way out.
    if (m_question)
        m_question->disconnect(this);
    if (!m_closed) {
        m_closed = true;
        Q_EMIT closed(false, {});
    }
}

QCoro::Task<std::optional<QVariant>> ModalSheet::result()
{
    // The sheet deletes itself once closed, so its result is kept apart from it.
    auto result = std::make_shared<AsyncResult<std::optional<QVariant>>>();
    connect(this, &ModalSheet::closed, this, [result](bool hasValue, const QVariant &value) {
        result->set(hasValue ? std::optional<QVariant>(value) : std::nullopt);
    });
    co_return co_await result->wait();
}

void ModalSheet::finish(const QVariant &value)
{
    close(true, value);
}

void ModalSheet::dismiss()
{
    close(false, {});
}

void ModalSheet::guardTypedInput()
{
    m_typed = std::make_unique<TypedInput>(m_panel);
    // Content just added to the shown panel shows on the next turn; the field is focused then.
    QTimer::singleShot(0, this, [this] {
        if (QWidget *first = m_typed->firstField(); first && !m_closed)
            first->setFocus(Qt::OtherFocusReason);
    });
}

void ModalSheet::followWrite(const FormWrite *write)
{
    m_write = write;
}

void ModalSheet::requestDismiss()
{
    if (m_mustAnswer || m_closed || m_asking)
        return;
    const bool unsettled = m_write && m_write->onItsWay();
    if (!unsettled && (!m_typed || !m_typed->changed())) {
        dismiss();
        return;
    }
    m_asking = true;
    const quint64 asking = ++m_askings;
    [](QPointer<ModalSheet> self, bool unsettled, quint64 asking) -> QCoro::Task<void> {
        QCoro::Task<bool> answer = unsettled ? TypedInput::askToLeaveUnsettled(self, self->m_write)
                                             : TypedInput::askToDiscard();
        // Its answer comes a turn after the question closed; a question closed without leaving
        // gives Escape back to this sheet at once.
        if (ModalSheet *question = self ? ModalSheet::current(self) : nullptr; question && question != self) {
            self->m_question = question;
            connect(question, &ModalSheet::closed, self, [self, asking](bool hasValue, const QVariant &value) {
                if (!(hasValue && value.toBool()) && self->m_askings == asking)
                    self->m_asking = false;
            });
        }
        const bool leave = co_await std::move(answer);
        if (!self)
            co_return;
        if (self->m_askings == asking)
            self->m_asking = false;
        if (leave)
            self->dismiss();
    }(this, unsettled, asking);
}

void ModalSheet::close(bool hasValue, const QVariant &value)
{
    if (m_closed)
        return;
    m_closed = true;
    hide();
    m_focusReturn.giveBack();
    Q_EMIT closed(hasValue, value);
    deleteLater();
}

ModalSheet *ModalSheet::current(QWidget *anyWidgetOfWindow)
{
    const auto sheets = anyWidgetOfWindow->window()->findChildren<ModalSheet *>(
        QString(), Qt::FindDirectChildrenOnly);
    for (auto it = sheets.crbegin(); it != sheets.crend(); ++it)
        if (!(*it)->m_closed)
            return *it;
    return nullptr;
}

bool ModalSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        placePanel();
    } else if (watched == m_panel && event->type() == QEvent::LayoutRequest) {
        placePanel();
    } else if (watched == parentWidget() && event->type() == QEvent::KeyPress
               && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && !m_closed && isVisible()
               && !Scrim::isCovered(this)) {
        // Escape that nothing took, with the focus outside the sheet (on the home rail), is
        // still the top sheet's.
        requestDismiss();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ModalSheet::placePanel()
{
    // A grip says "drag me down", which only a sheet at the window's foot means.
    const bool grips = m_placement == Placement::bottom;
    for (QWidget *grip : m_panel->findChildren<QWidget *>()) {
        if (grip->property("sheetGrip").toBool() && grip->isHidden() == grips)
            grip->setVisible(grips);
    }
    if (m_placement == Placement::bottom) {
        const int panelWidth = qBound(m_panel->minimumWidth(), width(), m_panel->maximumWidth());
        const int wanted = m_panel->hasHeightForWidth() ? m_panel->heightForWidth(panelWidth)
                                                        : m_panel->sizeHint().height();
        m_panel->resize(panelWidth, std::min(wanted, height()));
        m_panel->move((width() - m_panel->width()) / 2, height() - m_panel->height());
        return;
    }
    const QSize room = size() - QSize(32, 32);
    QSize wanted = m_panel->sizeHint().boundedTo(room);
    // A wrapping text makes the height depend on the width the panel really gets.
    if (m_panel->hasHeightForWidth()) {
        const int panelWidth = qBound(m_panel->minimumWidth(), wanted.width(), m_panel->maximumWidth());
        wanted.setHeight(qMin(room.height(), m_panel->heightForWidth(panelWidth)));
    }
    m_panel->resize(wanted);
    // Centred on the size it took: a fixed width or a minimum overrides the hint.
    const QSize real = m_panel->size();
    m_panel->move((width() - real.width()) / 2, (height() - real.height()) / 2);
}

void ModalSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_backdrop.paint(painter))
        QTimer::singleShot(0, this, [this] { m_backdrop.drop(); });
    if (Scrim::isCovered(this))
        return;
    painter.fillRect(rect(), QColor(0, 0, 0, scrimAlpha));
}

void ModalSheet::mousePressEvent(QMouseEvent *event)
{
    if (!m_panel->geometry().contains(event->position().toPoint()) && m_dismissible)
        requestDismiss();
    event->accept();
}

void ModalSheet::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        if (QPushButton *button = modalSheetDefaultButton(m_panel)) {
            button->animateClick();
            event->accept();
            return;
        }
    }
    if (event->key() == Qt::Key_Escape) {
        requestDismiss();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
#include "moc_modal_sheet.cpp"
