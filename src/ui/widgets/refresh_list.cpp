/*
 * Lays out one scrolling column in a fixed order (added rows, lazy rows, footer, stretch) and
 * turns gestures into two signals. Scrolling to the end, turning the wheel there and clicking the
 * footer all go through requestMore, gated by the footer state and m_refreshing; the button and F5
 * go through requestRefresh, gated by m_refreshing alone. The list loads nothing: the owner
 * answers with setFooter and setRefreshing. Until it moves the footer on from loading, further
 * calls for more are dropped; until it calls setRefreshing(true), a second refresh request still
 * goes out.
 */
#include "ui/widgets/refresh_list.h"

#include "core/l10n/app_localizations.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/theme/theme_change.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/shortcut_tooltip.h"
#include "ui/widgets/spinner.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <utility>

namespace {
constexpr int refreshListColumnWidth = 720;
constexpr int refreshListRowGap = 8;
constexpr int refreshListNoteMs = 1500;

// A circular arrow, turned by angle degrees.
QIcon refreshListArrow(const QColor &color, int angle)
{
    // Forty real pixels at ratio 2 give a sharp 20 by 20 logical canvas; moving the origin to its
    // centre makes rotate turn the arrow in place.
    QPixmap pixmap(QSize(20, 20) * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(10, 10);
    painter.rotate(angle);
    painter.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QRectF ring(-6.5, -6.5, 13, 13);
    // Arcs count in sixteenths of a degree, anticlockwise from three o'clock: this one starts at
    // 60 and spans 290, leaving a 70-degree gap. Its start lies near (3.25, -5.6), where the
    // corner of the head is drawn.
    painter.drawArc(ring, 60 * 16, 290 * 16);
    QPainterPath head;
    head.moveTo(3.2, -9.2);
    head.lineTo(3.6, -5.6);
    head.lineTo(0, -5.2);
    painter.drawPath(head);
    return QIcon(pixmap);
}
} // namespace

RefreshList::RefreshList(QWidget *parent)
    : QWidget(parent)
    , m_scroll(ScrollColumn::area(this))
    , m_footerStack(new QStackedWidget)
    , m_more(new QPushButton)
    , m_retry(new QPushButton)
    , m_end(new QLabel)
    , m_refresh(new QPushButton(this))
    , m_note(new QLabel(this))
    , m_noteTimer(new QTimer(this))
    , m_turn(new QTimer(this))
{
    setObjectName(QStringLiteral("refreshList"));
    const auto texts = L();
    m_scroll->setObjectName(QStringLiteral("refreshListScroll"));
    auto *host = new QWidget;
    m_rows = ScrollColumn::column(host, refreshListColumnWidth, QMargins(16, 12, 16, 16), refreshListRowGap);
    m_column = m_rows->parentWidget();
    m_scroll->setWidget(host);
    m_scroll->setWidgetResizable(true);

    // The footer: a click on more or on a failed load asks again; the end and loading say so.
    auto *loading = new QWidget;
    auto *loadingRow = new QHBoxLayout(loading);
    loadingRow->setContentsMargins(0, 0, 0, 0);
    loadingRow->setSpacing(8);
    loadingRow->addStretch();
    auto *spinner = new Spinner(16, 2, loading);
    spinner->setColor(AppThemeColors::current().textMute);
    loadingRow->addWidget(spinner);
    auto *loadingText = new QLabel(texts->commonLoading(), loading);
    AppTypography::setRole(loadingText, TextRole::caption, TextTone::mute);
    loadingRow->addWidget(loadingText);
    loadingRow->addStretch();
    m_more->setObjectName(QStringLiteral("refreshListMore"));
    // A button on a desktop: nothing is pulled up here.
    m_more->setText(texts->listLoadMore());
    AppTheme::setLook(m_more, Look::subtleTextButton);
    AppTypography::setRole(m_more, TextRole::caption, TextTone::mute);
    m_retry->setObjectName(QStringLiteral("refreshListRetry"));
    m_retry->setText(texts->recLoadFailed());
    AppTheme::setLook(m_retry, Look::textButton);
    AppTypography::setRole(m_retry, TextRole::caption, TextTone::accentInk);
    m_end->setObjectName(QStringLiteral("refreshListEnd"));
    m_end->setText(texts->recLoadAll());
    m_end->setAlignment(Qt::AlignCenter);
    AppTypography::setRole(m_end, TextRole::small, TextTone::mute);
    for (QPushButton *button : {m_more, m_retry})
        button->setCursor(Qt::PointingHandCursor);
    m_footerStack->setObjectName(QStringLiteral("refreshListFooter"));
    // The pages must follow the order of the Footer values, because setFooter uses the value as
    // the page index.
    m_footerStack->addWidget(new QWidget); // hidden
    m_footerStack->addWidget(m_more);
    m_footerStack->addWidget(loading);
    m_footerStack->addWidget(m_retry);
    m_footerStack->addWidget(m_end);
    m_footerStack->setFixedHeight(40);
    m_lazy = new LazyRowColumn(m_scroll);
    m_lazy->setObjectName(QStringLiteral("refreshListRows"));
    m_lazy->setGapAfter(0, refreshListRowGap);
    // addRow counts on exactly these three items closing the layout.
    m_rows->addWidget(m_lazy);
    m_rows->addWidget(m_footerStack);
    m_rows->addStretch(1);
    connect(m_more, &QPushButton::clicked, this, &RefreshList::requestMore);
    connect(m_retry, &QPushButton::clicked, this, &RefreshList::requestMore);

    m_refresh->setObjectName(QStringLiteral("refreshListRefresh"));
    AppTheme::setLook(m_refresh, Look::textButton);
    m_refresh->setIconSize(QSize(20, 20));
    m_refresh->setFixedSize(40, 40);
    m_refresh->setCursor(Qt::PointingHandCursor);
    m_refresh->setToolTip(shortcutTooltip(texts->tableDrawerRefresh(), QKeySequence(Qt::Key_F5)));
    m_refresh->setAccessibleName(texts->tableDrawerRefresh());
    m_refresh->hide(); // shown where the owner places it
    connect(m_refresh, &QPushButton::clicked, this, &RefreshList::requestRefresh);
    // The colour is baked into the pixmap, so a theme change needs a new icon.
    ThemeChange::follow(this, [this] { updateRefreshIcon(); });
    m_note->setObjectName(QStringLiteral("refreshListNote"));
    AppTypography::setRole(m_note, TextRole::caption, TextTone::success);
    m_note->hide();
    m_noteTimer->setSingleShot(true);
    m_noteTimer->setInterval(refreshListNoteMs);
    connect(m_noteTimer, &QTimer::timeout, m_note, &QLabel::hide);
    // A step of 30 degrees every 50 ms makes a full turn in 12 steps, about 600 ms.
    m_turn->setInterval(50);
    connect(m_turn, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 30) % 360;
        updateRefreshIcon();
    });
    updateRefreshIcon();

    // valueChanged stays silent once the bar rests at its end, so further wheel turns there are
    // caught on the viewport.
    m_scroll->viewport()->installEventFilter(this);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // A list that fits has a maximum of 0; without the first test, a bar falling back to 0
        // would count as reaching the end.
        if (value > 0 && value == m_scroll->verticalScrollBar()->maximum())
            requestMore();
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    // m_footer already starts as hidden, but the stack itself still has to be told.
    setFooter(Footer::hidden);
}

// With no rows added the layout counts 3 items and the row goes to index 0; with two added it
// counts 5 and the row goes to 2, so rows keep the order of the calls.
void RefreshList::addRow(QWidget *row)
{
    // Above the lazy rows, the footer and the stretch.
    m_rows->insertWidget(m_rows->count() - 3, row);
}

void RefreshList::setRows(LazyRowColumn::Rows rows)
{
    m_lazy->setRows(std::move(rows));
}

// Takes the row out of the layout at once but deletes it from the event loop, so a row can be
// removed from a handler of its own signal.
void RefreshList::removeRow(QWidget *row)
{
    m_rows->removeWidget(row);
    row->hide();
    row->deleteLater();
}

void RefreshList::clearRows()
{
    // rows() builds a separate list, so taking items out of the layout does not disturb the loop.
    for (QWidget *row : rows())
        removeRow(row);
}

QList<QWidget *> RefreshList::rows() const
{
    QList<QWidget *> found;
    for (int i = 0; i < m_rows->count(); ++i) {
        // A row added while the list shows stays hidden until the next turn of the event loop;
        // removed rows have left the layout already.
        QWidget *widget = m_rows->itemAt(i)->widget();
        if (widget && widget != m_footerStack && widget != m_lazy)
            found.append(widget);
    }
    return found + m_lazy->madeRows();
}

QWidget *RefreshList::createBarActions(QWidget *parent)
{
    auto *actions = new QWidget(parent);
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // The layout makes the note and the button children of actions, so actions must live as long
    // as the list uses them: setRefreshing and showRefreshDone still reach them there.
    row->addWidget(m_note);
    row->addWidget(m_refresh);
    m_refresh->show();
    return actions;
}

void RefreshList::setFooter(Footer footer)
{
    m_footer = footer;
    m_footerStack->setCurrentIndex(int(footer));
    m_footerStack->setVisible(footer != Footer::hidden);
}

void RefreshList::setFooterTexts(const QString &more, const QString &failed, const QString &end)
{
    m_more->setText(more);
    m_retry->setText(failed);
    m_end->setText(end);
}

// Sets the gate as well as the look: the owner must pass false when a refresh ends, failed or not,
// or both kinds of request stay refused.
void RefreshList::setRefreshing(bool refreshing)
{
    m_refreshing = refreshing;
    if (refreshing) {
        m_note->hide();
        m_turn->start();
    } else {
        m_turn->stop();
        m_angle = 0;
    }
    updateRefreshIcon();
}

void RefreshList::showRefreshDone(const QString &text)
{
    m_note->setText(text);
    m_note->show();
    // start() restarts a running timer, so a new note gets its full time even if an earlier one
    // was about to go.
    m_noteTimer->start();
}

void RefreshList::installRefreshShortcut(QWidget *scope)
{
    auto *shortcut = new QShortcut(QKeySequence(Qt::Key_F5), scope);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, &RefreshList::requestRefresh);
}

bool RefreshList::eventFilter(QObject *watched, QEvent *event)
{
    // Scrolling on down at the end of the list is the desktop's pull-up.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        const QScrollBar *bar = m_scroll->verticalScrollBar();
        // This also holds for a list too short to scroll, where value and maximum are both 0. The
        // wheel event is only observed here and goes on to the scroll area.
        if (wheel->angleDelta().y() < 0 && bar->value() == bar->maximum())
            requestMore();
    }
    return QWidget::eventFilter(watched, event);
}

void RefreshList::requestRefresh()
{
    if (m_refreshing)
        return;
    Q_EMIT refreshRequested();
}

void RefreshList::requestMore()
{
    // A failed footer lets requests through like an idle one, so scrolling on retries just as the
    // click does.
    if (m_refreshing || (m_footer != Footer::idle && m_footer != Footer::failed))
        return;
    // Set before the signal: a slot that finishes at once can then put its own footer in place,
    // and repeated wheel events meet the loading state and are refused.
    setFooter(Footer::loading);
    Q_EMIT loadMoreRequested();
}

void RefreshList::updateRefreshIcon()
{
    m_refresh->setIcon(refreshListArrow(AppThemeColors::current().primary, m_angle));
}
#include "moc_refresh_list.cpp"
