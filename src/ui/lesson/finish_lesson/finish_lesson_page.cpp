/*
 * Shows the finish controller's records as a list of cards between a title bar with counts and a
 * confirm button. The constructor builds the widgets, connects the controller and only then starts
 * it. Each card signal goes to the controller with the card's index; the controller changes its
 * record and emits refreshRequested. refresh then updates the counts at once and queues
 * rebuildList, which replaces all cards, so the student data lives in the controller and not in
 * the widgets.
 */
#include "ui/lesson/finish_lesson/finish_lesson_page.h"

#include "core/app/service_locator.h"
#include "core/l10n/app_localizations.h"
#include "core/util/lesson_hour_format.h"
#include "ui/dialog/select_un_sign_reason_dialog.h"
#include "ui/lesson/finish_lesson/finish_lesson_logic.h"
#include "ui/lesson/finish_lesson/finish_lesson_pieces.h"
#include "ui/lesson/finish_lesson/finish_student_card.h"
#include "ui/lesson/finish_lesson/hours_input_dialog.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/bar_surface.h"
#include "ui/widgets/load_state_layout.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/spinner.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
// Shared by the cards, the statistics line and the confirm button, so that they stop growing at
// the same width on a wide window.
constexpr int finishLessonPageColumnWidth = 720;

// Plain text format keeps Qt from reading angle brackets in a text as markup.
QLabel *plain(const QString &text, TextRole role, TextTone tone, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    AppTypography::setRole(label, role, tone);
    return label;
}
} // namespace

FinishLessonPage::FinishLessonPage(const QVariantMap &arguments, QWidget *parent)
    : Page(parent)
    , m_logic(std::make_shared<FinishLessonLogic>())
{
    setObjectName(QStringLiteral("finishLessonPage"));
    AppTheme::setLook(this, Look::page);
    // Registers the controller while the page is open; release takes it out again. The page holds
    // its own shared pointer, so removing it there does not delete it under the page.
    ServiceLocator::instance().put(m_logic);
    const auto texts = L();
    // The mode is known before the controller starts.
    const bool editMode = !arguments.value(QStringLiteral("isFinish")).toBool();

    m_scroll = ScrollColumn::area();
    m_scroll->setObjectName(QStringLiteral("finishLessonScroll"));
    // Shown in place of the scroll area when there are no students.
    auto *empty = plain(texts->lessonTotalStudents(0), TextRole::bodySmall, TextTone::sub, nullptr);
    empty->setAlignment(Qt::AlignCenter);
    m_body = new LoadStateLayout(m_scroll, empty, this);

    auto *confirmBar = new BarSurface(this);
    confirmBar->setHairlineAbove(true);
    m_confirmBar = confirmBar;
    auto *confirmRow = new QHBoxLayout(m_confirmBar);
    confirmRow->setContentsMargins(16, 10, 16, 14);
    m_confirm = new QPushButton(texts->lessonConfirmFinish(), m_confirmBar);
    m_confirm->setObjectName(QStringLiteral("finishConfirm"));
    const QColor onPrimary = AppTheme::onPrimary(AppTheme::isDark());
    // Twice the size with a pixel ratio of 2: 40 by 40 pixels, painted in 20 by 20 coordinates,
    // which stays sharp on dense screens.
    QPixmap check(QSize(20, 20) * 2);
    check.setDevicePixelRatio(2);
    check.fill(Qt::transparent);
    {
        // The braces end the painter before the pixmap is copied into the icon.
        QPainter painter(&check);
        FinishLessonPieces::paintGlyph(painter, FinishLessonPieces::Glyph::check, QRectF(0, 0, 20, 20), onPrimary);
    }
    m_confirm->setIcon(QIcon(check));
    AppTheme::setLook(m_confirm, Look::primaryButton);
    AppTypography::setRole(m_confirm, TextRole::sheetTitle, TextTone::onPrimary);
    m_confirm->setFixedHeight(48);
    m_confirm->setMaximumWidth(finishLessonPageColumnWidth);
    m_confirm->setCursor(Qt::PointingHandCursor);
    confirmRow->addWidget(m_confirm);
    // The returned task is dropped on purpose: the coroutine runs on by itself and reports through
    // closeRequested.
    connect(m_confirm, &QPushButton::clicked, this, [this] { m_logic->finishSchedule(); });
    m_confirmBar->setVisible(editMode);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildBar());
    column->addWidget(buildStatistics());
    column->addWidget(m_body, 1);
    column->addWidget(m_confirmBar);

    connect(m_logic.get(), &FinishLessonLogic::refreshRequested, this, &FinishLessonPage::refresh);
    // Queued: an empty lesson id closes the page while it is still being opened.
    connect(m_logic.get(), &FinishLessonLogic::closeRequested, this,
            [this](const QVariant &result) { close(result); }, Qt::QueuedConnection);
    // The connection is kept so that the destructor can cut it.
    m_onClosed = connect(this, &Page::closed, this, [this] { release(); });
    // Must come last: it emits refreshRequested before it returns, and refresh uses the labels,
    // the spinner and the bars built above.
    m_logic->onInit(arguments);
}

FinishLessonPage::~FinishLessonPage()
{
    // Cut first, so that a closed signal sent while the base class is being destroyed cannot call
    // release on a half-destroyed page.
    disconnect(m_onClosed);
    release();
}

// Removes the controller only if the locator still holds this page's own, since another finish
// page may have registered its controller since. This also makes a second call harmless, as after
// closing and then destroying the page.
void FinishLessonPage::release()
{
    if (locate<FinishLessonLogic>() == m_logic.get())
        ServiceLocator::instance().remove<FinishLessonLogic>();
}

// Escape leaves the page like the back button, without a result; other keys go on to the base
// class.
void FinishLessonPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    Page::keyPressEvent(event);
}

QWidget *FinishLessonPage::buildBar()
{
    const auto texts = L();
    const AppThemeColors &c = AppThemeColors::current();
    auto *bar = new BarSurface(this);
    bar->setObjectName(QStringLiteral("finishLessonBar"));
    bar->setFixedHeight(56);
    auto *back = new QPushButton(bar);
    back->setObjectName(QStringLiteral("finishLessonBack"));
    AppTheme::setLook(back, Look::textButton);
    QPixmap arrow(QSize(20, 20) * 2);
    arrow.setDevicePixelRatio(2);
    arrow.fill(Qt::transparent);
    {
        // As with the check icon, the painter has to end before the pixmap is used.
        QPainter painter(&arrow);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(c.textPrimary, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QPolygonF{{12.5, 4}, {6.5, 10}, {12.5, 16}});
    }
    back->setIcon(QIcon(arrow));
    back->setIconSize(QSize(20, 20));
    back->setFixedSize(44, 44);
    back->setCursor(Qt::PointingHandCursor);
    // The button shows only an arrow, so a screen reader needs this text.
    back->setAccessibleName(texts->actionCancel());
    connect(back, &QPushButton::clicked, this, [this] { close(); });

    auto *title = plain(texts->lessonStudentStatus(), TextRole::barTitle, TextTone::primary, bar);
    title->setObjectName(QStringLiteral("finishLessonTitle"));
    title->setAlignment(Qt::AlignCenter);
    m_subtitle = plain(QString(), TextRole::small, TextTone::sub, bar);
    m_subtitle->setObjectName(QStringLiteral("finishLessonSubtitle"));
    m_subtitle->setAlignment(Qt::AlignCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(title);
    titles->addWidget(m_subtitle);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 4, 8, 5);
    row->addWidget(back);
    row->addLayout(titles, 1);
    // Balances the back button, so the titles stay centred.
    row->addSpacing(44);
    return bar;
}

// Lays out the counts, the spinner and the mark-all button. The two count labels start empty and
// get their text in refresh, which also decides whether the spinner and the button are visible.
QWidget *FinishLessonPage::buildStatistics()
{
    const auto texts = L();
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("finishLessonStatistics"));
    auto *outer = new QHBoxLayout(bar);
    outer->setContentsMargins(16, 10, 16, 6);
    // A separate inner widget carries the width limit, while the bar itself spans the page.
    auto *inner = new QWidget(bar);
    inner->setMaximumWidth(finishLessonPageColumnWidth);
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto *signedDot = plain(QStringLiteral("●"), TextRole::small, TextTone::success, inner);
    row->addWidget(signedDot);
    m_signedCount = plain(QString(), TextRole::caption, TextTone::sub, inner);
    m_signedCount->setObjectName(QStringLiteral("finishSignedCount"));
    row->addWidget(m_signedCount);
    row->addSpacing(14);
    auto *lowDot = plain(QStringLiteral("●"), TextRole::small, TextTone::warn, inner);
    row->addWidget(lowDot);
    m_lowCount = plain(QString(), TextRole::caption, TextTone::sub, inner);
    m_lowCount->setObjectName(QStringLiteral("finishLowCount"));
    row->addWidget(m_lowCount);
    row->addSpacing(10);
    m_spinner = new Spinner(16, 2, inner);
    m_spinner->setColor(AppThemeColors::current().primary);
    row->addWidget(m_spinner);
    row->addStretch(1);
    m_markAll = new QPushButton(texts->lessonMarkAllSigned(), inner);
    m_markAll->setObjectName(QStringLiteral("finishMarkAll"));
    AppTheme::setLook(m_markAll, Look::textButton);
    AppTypography::setRole(m_markAll, TextRole::labelStrong);
    m_markAll->setCursor(Qt::PointingHandCursor);
    connect(m_markAll, &QPushButton::clicked, this, [this] { m_logic->markAllSigned(); });
    row->addWidget(m_markAll);
    outer->addWidget(inner);
    return bar;
}

// Builds a new set of cards from the controller's current records. The caller owns the returned
// widget, which has no parent yet.
QWidget *FinishLessonPage::buildList()
{
    const FinishLessonLogic &logic = *m_logic;
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("finishLessonList"));
    QVBoxLayout *cards = ScrollColumn::column(content, finishLessonPageColumnWidth, {16, 6, 16, 20}, 12);
    QWidget *inner = cards->parentWidget();
    const bool edit = !logic.isFinish();
    for (int i = 0; i < logic.students().size(); ++i) {
        auto *card = new FinishStudentCard(logic.students().at(i), edit, inner);
        // rebuildList reads this index to find the card that had the keyboard focus.
        card->setProperty("cardIndex", i);
        // A finished lesson gets no connections, so its cards cannot change a record. The lambdas
        // capture the index by value; it stays right because the controller keeps the order of its
        // students.
        if (edit) {
            connect(card, &FinishStudentCard::signedChanged, this,
                    [this, i](bool signedIn) { m_logic->onChangeItemValue(i, signedIn); });
            connect(card, &FinishStudentCard::billingChosen, this,
                    [this, i](int type) { m_logic->switchBilling(i, type); });
            connect(card, &FinishStudentCard::minusTapped, this, [this, i] { stepHours(i, -1); });
            connect(card, &FinishStudentCard::plusTapped, this, [this, i] { stepHours(i, 1); });
            connect(card, &FinishStudentCard::hoursTapped, this, [this, i] { editHours(i); });
            connect(card, &FinishStudentCard::reasonTapped, this, [this, i] { pickReason(i); });
            connect(card, &FinishStudentCard::rechargeTapped, this, [this, i] { m_logic->recharge(i); });
        }
        cards->addWidget(card);
    }
    // Takes up the spare height, so a few cards stay at the top instead of spreading out.
    cards->addStretch(1);
    return content;
}

// Runs for every change the controller reports. Texts and visibility are set at once; the cards
// wait for the queued rebuild.
void FinishLessonPage::refresh()
{
    const FinishLessonLogic &logic = *m_logic;
    const auto texts = L();
    const bool edit = !logic.isFinish();
    m_subtitle->setText(texts->lessonTotalStudents(logic.students().size()));
    m_signedCount->setText(texts->lessonSignedInCount(logic.signedInCount()));
    m_lowCount->setText(texts->lessonLowHoursCount(logic.lowHoursCount()));
    m_spinner->setVisible(logic.isLoading());
    m_markAll->setVisible(edit);
    m_confirmBar->setVisible(edit);
    m_body->setState(logic.students().isEmpty() ? LoadState::State_Empty : LoadState::State_Success);
    // The cards are rebuilt after the event that asked for it: the control that was clicked
    // is among them.
    if (m_rebuildPending)
        return;
    // Several refreshes before the rebuild lead to a single one. Nothing is lost, because
    // buildList reads the records when it runs and not when it was queued.
    m_rebuildPending = true;
    // Qt drops the queued call if the page is destroyed first.
    QMetaObject::invokeMethod(this, &FinishLessonPage::rebuildList, Qt::QueuedConnection);
}

// Replaces all cards, and carries the scroll position and the keyboard focus over from the old
// ones to the new.
void FinishLessonPage::rebuildList()
{
    // Cleared before the work, so a refresh that arrives from here on queues a new rebuild.
    m_rebuildPending = false;
    // Read before the old content goes, since the scroll bar loses its position with it.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // The keyboard focus stays on the same control of the same student.
    QString focusName;
    int focusCard = -1;
    if (QWidget *focused = QApplication::focusWidget(); focused && m_scroll->isAncestorOf(focused)) {
        focusName = focused->objectName();
        // Climbs from the focused control to the card around it; a control outside any card leaves
        // focusCard at -1.
        for (QWidget *w = focused; w; w = w->parentWidget())
            if (auto *card = qobject_cast<FinishStudentCard *>(w)) {
                focusCard = card->property("cardIndex").toInt();
                break;
            }
    }
    // takeWidget hands the old content over to the caller, so it must be deleted here. On the
    // first rebuild there may be none, and deleting null does nothing.
    delete m_scroll->takeWidget();
    // The scroll area takes ownership of the new content.
    m_scroll->setWidget(buildList());
    m_scroll->verticalScrollBar()->setValue(scrolled);
    // Focus is left alone when it was outside the cards or on a control without an object name,
    // which could not be found again.
    if (focusCard < 0 || focusName.isEmpty())
        return;
    const auto cards = m_scroll->widget()->findChildren<FinishStudentCard *>();
    for (FinishStudentCard *card : cards) {
        if (card->property("cardIndex").toInt() != focusCard)
            continue;
        // The new card may lack that control, for instance after a switch between signed in and
        // absent; then no focus is set.
        if (auto *target = card->findChild<QWidget *>(focusName))
            target->setFocus(Qt::TabFocusReason);
    }
}

// Changes the hours by delta and stops at zero: 0.5 minus 1 gives 0, and 1.25 plus 1 gives 2.25.
void FinishLessonPage::stepHours(int index, double delta)
{
    if (index < 0 || index >= m_logic->students().size())
        return;
    // From the exact figure, not the one-decimal display.
    const double current = m_logic->students().at(index).reduceHour.value_or(0);
    m_logic->setReduceHour(index, qMax(0.0, current + delta));
}

// Asks for the hours in a dialog that starts from the current value. The page may be gone when the
// dialog ends, hence the QPointer; an empty answer leaves the hours unchanged.
QCoro::Task<void> FinishLessonPage::editHours(int index)
{
    if (index < 0 || index >= m_logic->students().size())
        co_return;
    QPointer<FinishLessonPage> self(this);
    QString value = LessonHourFormat::exact(m_logic->students().at(index).reduceHour.value_or(0));
    const std::optional<double> hours = co_await HoursInputDialog::show(this, std::move(value));
    // The controller checks the index again, so one that no longer fits is ignored.
    if (self && hours)
        m_logic->setReduceHour(index, *hours);
}

// Lets the tutor choose a reason for an absence, starting from the recorded one. An empty answer,
// or an empty text, keeps the old reason.
QCoro::Task<void> FinishLessonPage::pickReason(int index)
{
    if (index < 0 || index >= m_logic->students().size())
        co_return;
    QPointer<FinishLessonPage> self(this);
    QString reason = m_logic->students().at(index).reason.value_or(QString());
    // The same first entry that onChangeItemValue gives a student marked absent.
    if (reason.isEmpty())
        reason = SelectUnSignReasonDialog::unSignReasons().first();
    const std::optional<QString> chosen = co_await SelectUnSignReasonDialog::show(this, std::move(reason));
    if (self && chosen && !chosen->isEmpty())
        m_logic->setReason(index, *chosen);
}
#include "moc_finish_lesson_page.cpp"
