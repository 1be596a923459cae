/*
 * Builds the student list screen and keeps it in step with MemberListLogic. m_root holds the
 * signed-in list and the login page; ticks and scrolling go to the logic, whose changed signal
 * leads to refresh(), which reads the state again and passes it to the bar, header, rows and
 * floating button. restyle() renews the colours baked into icons and style sheets. The mode, fixed
 * at construction, decides what a card tap does, what the floating button is and whether the hour
 * check menu exists. Results from the detail, renewal and sort views go back through the logic,
 * not straight into the rows.
 */
#include "ui/member/member_list_page.h"

#include "core/l10n/app_localizations.h"
#include "core/service/user_state_service.h"
#include "core/app/service_locator.h"
#include "ui/member/add_member_page.h"
#include "ui/dialog/dialog_card.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/member/member_detail_page.h"
#include "ui/member/member_action_glyphs.h"
#include "ui/member/member_glyphs.h"
#include "ui/member/member_index_bar.h"
#include "ui/member/member_list_header.h"
#include "ui/member/member_list_hour_reconciliation.h"
#include "ui/member/member_list_view.h"
#include "ui/routers/navigator.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/theme/theme_change.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/glyph_view.h"
#include "ui/widgets/load_state_layout.h"
#include "ui/widgets/sheet_parts.h"

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVariantAnimation>

namespace {
constexpr int memberListFadeMs = 200;
constexpr int memberListHintSide = 72;

QLabel *memberListText(const QString &text, TextRole role, TextTone tone, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Plain text keeps Qt from reading markup into a label whose text happens to look like HTML.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    AppTypography::setRole(label, role, tone);
    return label;
}

// A message in the middle of the body: a picture in a pale circle, the lines and a button.
QWidget *memberListMessage(LineGlyph::Painter glyph, const QStringList &lines, QPushButton *button,
                           const QString &name)
{
    // Built without a parent; the stack or layout it is handed to takes ownership. button may be
    // null, and then the message has none.
    auto *box = new QWidget;
    box->setObjectName(name);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(32, 24, 32, 24);
    column->setSpacing(12);
    // One part of the spare height goes above and two below, so with 300 pixels to spare the
    // content starts 100 down, a little above the middle.
    column->addStretch(1);
    const AppThemeColors &colors = AppThemeColors::current();
    auto *circle = new QLabel(box);
    circle->setFixedSize(88, 88);
    // The radius is half of the 88 pixel side, which turns the square label into a circle. Change
    // both together.
    circle->setStyleSheet(QStringLiteral("background: %1; border-radius: 44px;").arg(SheetParts::css(colors.primarySoft)));
    auto *inner = new QVBoxLayout(circle);
    inner->addWidget(new GlyphView(std::move(glyph), colors.primaryInk, 44, circle), 0, Qt::AlignCenter);
    column->addWidget(circle, 0, Qt::AlignHCenter);
    for (qsizetype i = 0; i < lines.size(); ++i)
        column->addWidget(memberListText(lines[i], i == 0 ? TextRole::sheetTitle : TextRole::bodySmall,
                                         i == 0 ? TextTone::primary : TextTone::sub, box));
    if (button)
        column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch(2);
    return box;
}
} // namespace

// The logic is created first because the build methods read its mode and connect to it. Both pages
// are built before the signals are connected, since refresh() uses their widgets without testing
// for null.
MemberListPage::MemberListPage(MemberListLogic::Mode mode, QList<Member> selectedMembers,
                               std::optional<QString> tagId, QWidget *parent)
    : Page(parent)
    , m_logic(new MemberListLogic(mode, std::move(selectedMembers), std::move(tagId), this))
{
    setObjectName(QStringLiteral("memberListPage"));
    AppTheme::setLook(this, Look::page);
    // A plain QWidget subclass paints a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    m_root = new QStackedWidget(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_root);
    // The order fixes the indexes refresh() uses: 0 for the signed-in list, 1 for the login page.
    m_root->addWidget(buildSignedIn());
    m_root->addWidget(buildSignedOut());
    connect(m_logic, &MemberListLogic::changed, this, &MemberListPage::refresh);
    connect(m_logic, &MemberListLogic::headerVisibleChanged, this, &MemberListPage::showHeader);
    // Typing a name is what the list is opened for.
    setFocusProxy(m_header->searchField());
    // start() only queues the first load, so the refresh() below paints the initial loading state
    // before any reply can arrive.
    m_logic->start();
    restyle();
    refresh();
    // A theme change needs both calls: restyle() covers the fixed icons and sheets, and refresh()
    // redraws the sort icon, whose colour also depends on the chosen order.
    ThemeChange::follow(this, [this] {
        restyle();
        refresh();
    });
}

void MemberListPage::restyle()
{
    const AppThemeColors &colors = AppThemeColors::current();
    const bool dark = AppTheme::isDark();
    m_indexHint->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;")
                                   .arg(SheetParts::css(SheetParts::withAlpha(colors.primary, 0.92))));
    // The pill takes its background from its look, so only the tick icon is redrawn here. The
    // round button also needs its own sheet, with a radius of half its 56 pixel side.
    if (m_logic->mode() == MemberListLogic::Mode::pickSeveral) {
        m_floating->setIcon(QIcon(LineGlyph::pixmap(
            [](QPainter &p, const QRectF &r, const QColor &ink) { LineGlyph::paint(p, LineGlyph::Shape::check, r, ink); },
            AppTheme::onPrimary(dark), 20, devicePixelRatioF())));
    } else {
        m_floating->setIcon(QIcon(LineGlyph::pixmap(&MemberGlyphs::plus, AppTheme::onPrimary(dark), 26, devicePixelRatioF())));
        m_floating->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 28px; }"
                                                 "QPushButton:hover { background: %2; }"
                                                 "QPushButton[focusVisible=\"true\"]:focus { border: 2px solid %3; }")
                                      .arg(SheetParts::css(colors.primary), SheetParts::css(AppTheme::primaryHover(dark)),
                                           SheetParts::css(AppTheme::focusRing(dark))));
    }
    // The menu button is built in manage mode alone; in the other modes there is nothing to style.
    // The sheet also removes the menu arrow, which would crowd the icon.
    if (m_reconcile) {
        m_reconcile->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; border-radius: 8px; }"
                                                  "QToolButton:hover, QToolButton:pressed { background: %1; }"
                                                  "QToolButton[focusVisible=\"true\"]:focus { border: 2px solid %2; }"
                                                  "QToolButton::menu-indicator { image: none; width: 0; }")
                                       .arg(SheetParts::css(colors.surface2), SheetParts::css(AppTheme::focusRing(dark))));
        m_reconcile->setIcon(QIcon(LineGlyph::pixmap(&MemberActionGlyphs::ledger, colors.textSub, 22, devicePixelRatioF())));
    }
}

QWidget *MemberListPage::buildSignedIn()
{
    const auto texts = L();
    const MemberListLogic::Mode mode = m_logic->mode();
    const bool picking = mode == MemberListLogic::Mode::pickOne || mode == MemberListLogic::Mode::pickSeveral;
    m_signedIn = new QWidget;
    // Resized while hidden (another tab shown), the list's area takes its size only as it shows
    // again, after the page's own resize: the button is placed then.
    m_signedIn->installEventFilter(this);
    auto *column = new QVBoxLayout(m_signedIn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_bar = new AppBar(picking ? texts->memberSelectStudent(DataHelper::getIdentityStr()) : texts->memberMyStudents(),
                       m_signedIn);
    m_bar->setObjectName(QStringLiteral("memberListBar"));
    QSizePolicy keepPlace = m_bar->backButton()->sizePolicy();
    // The hidden back button keeps its space, so the title sits in the same place in manage mode
    // as in the modes that show it.
    keepPlace.setRetainSizeWhenHidden(true);
    m_bar->backButton()->setSizePolicy(keepPlace);
    m_bar->backButton()->setVisible(mode != MemberListLogic::Mode::manage);
    connect(m_bar, &AppBar::backRequested, this, [this] { close(); });
    m_sortButton = new QPushButton(m_bar);
    m_sortButton->setObjectName(QStringLiteral("memberSortButton"));
    m_sortButton->setToolTip(texts->memberSortTooltip());
    m_sortButton->setAccessibleName(texts->memberSortTooltip());
    m_sortButton->setFixedSize(40, 40);
    m_sortButton->setIconSize(QSize(22, 22));
    m_sortButton->setCursor(Qt::PointingHandCursor);
    AppTheme::setLook(m_sortButton, Look::textButton);
    connect(m_sortButton, &QPushButton::clicked, this, [this] { showSortSheet(); });
    m_bar->addAction(m_sortButton);
    if (mode == MemberListLogic::Mode::manage)
        m_bar->addAction(buildReconcileMenu());
    column->addWidget(m_bar);

    m_header = new MemberListHeader(m_logic, m_signedIn);
    // The animation runs over the shown fraction, 0 to 1, and each step sets both opacity and
    // height from it, so the list below moves up as the header fades.
    m_headerFade = new QVariantAnimation(this);
    m_headerFade->setDuration(memberListFadeMs);
    connect(m_headerFade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const double shown = value.toDouble();
        if (auto *fade = qobject_cast<QGraphicsOpacityEffect *>(m_header->graphicsEffect()))
            fade->setOpacity(shown);
        // The height limit follows the header's current size hint: at 0.5 a 120 pixel header is
        // held to 60, and at 0 it takes no room.
        m_header->setMaximumHeight(int(shown * m_header->sizeHint().height()));
    });
    // The fade's effect only while it runs: a search field under an opacity effect was drawn
    // away from its place inside a side panel, over the letter index.
    connect(m_headerFade, &QVariantAnimation::finished, this, [this] {
        // After hiding, the end value is 0 and the effect stays in place for showHeader() to
        // reuse.
        if (m_headerFade->endValue().toDouble() >= 1.0)
            m_header->setGraphicsEffect(nullptr);
    });
    column->addWidget(m_header);

    // Index 0 is the list and index 1 the message for no match; refresh() switches between them by
    // whether rows are left.
    m_results = new QStackedWidget;
    auto *listBox = new QWidget;
    m_listBox = listBox;
    auto *listRow = new QHBoxLayout(listBox);
    // These margins hold only until placeFloating() sets them again with room for the button at
    // the bottom.
    listRow->setContentsMargins(0, 0, 4, 0);
    listRow->setSpacing(0);
    m_list = new MemberListView(listBox);
    m_list->setObjectName(QStringLiteral("memberList"));
    m_indexBar = new MemberIndexBar(listBox);
    listRow->addWidget(m_list, 1);
    listRow->addWidget(m_indexBar, 0, Qt::AlignVCenter);
    // The hint is a child of the list's box but not in its layout, so it floats over the cards
    // without taking space.
    m_indexHint = new QLabel(listBox);
    m_indexHint->setObjectName(QStringLiteral("memberIndexHint"));
    m_indexHint->setFixedSize(memberListHintSide, memberListHintSide);
    m_indexHint->setAlignment(Qt::AlignCenter);
    AppTypography::setRole(m_indexHint, TextRole::display, TextTone::onPrimary);
    m_indexHint->hide();
    connect(m_indexBar, &MemberIndexBar::letterPicked, this, [this, listBox](const QString &letter) {
        m_indexHint->setText(letter);
        // Centred anew at each letter because the box may have been resized since: in a box 400
        // wide the 72 pixel hint starts at x = 164.
        m_indexHint->move((listBox->width() - memberListHintSide) / 2, (listBox->height() - memberListHintSide) / 2);
        m_indexHint->show();
        // Raised so that it lies above its siblings, the list and the index bar.
        m_indexHint->raise();
        m_list->jumpTo(letter);
    });
    connect(m_indexBar, &MemberIndexBar::released, m_indexHint, &QWidget::hide);
    m_results->addWidget(listBox);

    auto *noMatchAdd = new QPushButton(texts->memberAddNewStudentBtn(DataHelper::getIdentityStr()));
    noMatchAdd->setObjectName(QStringLiteral("memberNoMatchAdd"));
    AppTheme::setLook(noMatchAdd, Look::textButton);
    connect(noMatchAdd, &QPushButton::clicked, this, &MemberListPage::addStudent);
    m_results->addWidget(memberListMessage(&MemberGlyphs::search,
                                           {texts->memberNoMatchStudent(DataHelper::getIdentityStr())}, noMatchAdd,
                                           QStringLiteral("memberNoMatch")));

    auto *emptyAdd = new QPushButton(texts->memberAddStudentBtn());
    emptyAdd->setObjectName(QStringLiteral("memberEmptyAdd"));
    AppTheme::setLook(emptyAdd, Look::primaryButton);
    emptyAdd->setMinimumHeight(44);
    connect(emptyAdd, &QPushButton::clicked, this, &MemberListPage::addStudent);
    QWidget *empty = memberListMessage(&MemberGlyphs::people, {texts->memberEmpty(), texts->memberEmptyHint()},
                                       emptyAdd, QStringLiteral("memberEmpty"));
    m_body = new LoadStateLayout(m_results, empty, m_signedIn);
    m_body->setRetryable(true);
    // A retry goes through refreshData(), which empties the lists and returns to the loading state
    // before asking again.
    connect(m_body, &LoadStateLayout::retryRequested, m_logic, &MemberListLogic::refreshData);
    column->addWidget(m_body, 1);

    connect(m_list, &MemberListView::cardTapped, this, &MemberListPage::onCardTapped);
    connect(m_list, &MemberListView::renewTapped, this, [this](const SharedMember &member) { openRenew(member); });
    // A toggled tick box goes straight to the logic, which refuses locked students; its changed
    // signal then redraws the rows.
    connect(m_list, &MemberListView::tickToggled, m_logic, &MemberListLogic::setTicked);
    connect(m_list, &MemberListView::scrolled, m_logic, &MemberListLogic::onScrolled);

    // Kept out of the column's layout so that it can float over the list. placeFloating()
    // therefore has to position it after each change of size or visibility.
    m_floating = new QPushButton(m_signedIn);
    if (mode == MemberListLogic::Mode::pickSeveral) {
        m_floating->setObjectName(QStringLiteral("memberSelectDone"));
        AppTheme::setLook(m_floating, Look::pillButton);
        m_floating->setFixedHeight(48);
        // Closes with the whole selection, which includes the students given at the start, as
        // those cannot be unticked.
        connect(m_floating, &QPushButton::clicked, this,
                [this] { close(QVariant::fromValue(m_logic->selectedMembers())); });
    } else {
        m_floating->setObjectName(QStringLiteral("memberAddButton"));
        m_floating->setToolTip(texts->memberAddStudentBtn());
        m_floating->setAccessibleName(texts->memberAddStudentBtn());
        m_floating->setFixedSize(56, 56);
        m_floating->setIconSize(QSize(26, 26));
        connect(m_floating, &QPushButton::clicked, this, &MemberListPage::addStudent);
    }
    m_floating->setCursor(Qt::PointingHandCursor);
    return m_signedIn;
}

// The button becomes a child of m_bar, so the bar has to exist before this is called.
QToolButton *MemberListPage::buildReconcileMenu()
{
    const auto texts = L();
    auto *button = new QToolButton(m_bar);
    button->setObjectName(QStringLiteral("memberReconcileMenuButton"));
    button->setToolTip(texts->memberHourReconcileMenu());
    button->setAccessibleName(texts->memberHourReconcileMenu());
    button->setFixedSize(40, 40);
    button->setIconSize(QSize(22, 22));
    button->setCursor(Qt::PointingHandCursor);
    // There is no action on the button itself, so a press opens the menu at once.
    button->setPopupMode(QToolButton::InstantPopup);
    m_reconcile = button;
    auto *menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("memberReconcileMenu"));
    QAction *reconcile = menu->addAction(texts->memberHourReconcileMenu());
    reconcile->setObjectName(QStringLiteral("memberReconcileHours"));
    // The returned task is dropped on purpose: a QCoro task starts right away and runs on without
    // its handle. run() watches the page itself in case it closes meanwhile.
    connect(reconcile, &QAction::triggered, this, [this] { MemberListHourReconciliation::run(this); });
    button->setMenu(menu);
    return button;
}

QWidget *MemberListPage::buildSignedOut()
{
    const auto texts = L();
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("memberSignedOut"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    // The login page needs a bar of its own, since m_bar lives inside the signed-in page and is
    // hidden along with it.
    auto *bar = new AppBar(texts->memberMyStudents(), page);
    QSizePolicy keepPlace = bar->backButton()->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    bar->backButton()->setSizePolicy(keepPlace);
    bar->backButton()->hide();
    column->addWidget(bar);
    column->addStretch(1);

    auto *card = new QWidget(page);
    card->setObjectName(QStringLiteral("memberLoginCard"));
    card->setMaximumWidth(420);
    AppTheme::setLook(card, Look::card);
    card->setAttribute(Qt::WA_StyledBackground);
    auto *inside = new QVBoxLayout(card);
    inside->setContentsMargins(28, 28, 28, 24);
    inside->setSpacing(12);
    const AppThemeColors &colors = AppThemeColors::current();
    inside->addWidget(new GlyphView(&MemberGlyphs::people, colors.primary, 48, card), 0, Qt::AlignHCenter);
    inside->addWidget(memberListText(texts->memberLoginTitle(), TextRole::sheetTitle, TextTone::primary, card));
    inside->addWidget(memberListText(texts->memberLoginSubtitle(), TextRole::bodySmall, TextTone::sub, card));
    auto *login = new QPushButton(texts->memberLoginRegister(), card);
    login->setObjectName(QStringLiteral("memberLoginButton"));
    login->setMinimumHeight(46);
    AppTheme::setLook(login, Look::primaryButton);
    connect(login, &QPushButton::clicked, this, [this] { signIn(); });
    inside->addSpacing(8);
    inside->addWidget(login);
    column->addWidget(card, 0, Qt::AlignHCenter);

    auto *badges = new QHBoxLayout;
    badges->setSpacing(32);
    badges->addStretch(1);
    const std::pair<LineGlyph::Painter, QString> items[] = {{&MemberGlyphs::calendar, texts->navSchedule()},
                                                            {&MemberGlyphs::progress, texts->memberProgressLabel()}};
    for (const auto &[glyph, text] : items) {
        auto *badge = new QVBoxLayout;
        badge->setSpacing(6);
        badge->addWidget(new GlyphView(glyph, colors.textSub, 24, page), 0, Qt::AlignHCenter);
        badge->addWidget(memberListText(text, TextRole::small, TextTone::sub, page));
        badges->addLayout(badge);
    }
    badges->addStretch(1);
    column->addSpacing(20);
    column->addLayout(badges);
    column->addStretch(2);
    return page;
}

void MemberListPage::refresh()
{
    const auto texts = L();
    // The logic's flag alone picks the page, so a login or logout heard on the event bus switches
    // it without further calls.
    m_root->setCurrentIndex(m_logic->isSignedIn() ? 0 : 1);
    // "共 0 位" beside a failed or running load would be untrue: no count until the list is in.
    m_bar->setSubtitle(m_logic->countsKnown() ? texts->memberTotalCount(int(m_logic->allMembers().size())) : QString());
    const AppThemeColors &colors = AppThemeColors::current();
    // Letter headings and the index bar make sense only in name order; sorted by hours, one
    // letter's students are scattered. The sort icon turns to the primary colour to show that
    // another order is active.
    const bool byName = m_logic->sort() == MemberListLogic::Sort::pinyin;
    m_sortButton->setIcon(QIcon(LineGlyph::pixmap(&MemberGlyphs::sort, byName ? colors.textSub : colors.primary, 22,
                                                  devicePixelRatioF())));
    m_header->refresh();

    const QList<SharedMember> shown = m_logic->visibleMembers();
    MemberListModel::CardState state;
    state.pickSeveral = m_logic->mode() == MemberListLogic::Mode::pickSeveral;
    // The model is handed these callbacks and may call them later, so they hold a guarded pointer
    // and answer false once the logic is gone.
    const QPointer<MemberListLogic> logic(m_logic);
    state.ticked = [logic](const Member &member) { return logic && logic->isSelected(member); };
    state.locked = [logic](const Member &member) { return logic && logic->isLocked(member); };
    state.tags = m_logic->tags();
    m_list->memberModel()->setRows(shown, byName, state);
    m_indexBar->setVisible(byName && !shown.isEmpty());
    // Zero rows means the search or the filters matched nobody. The invitation to add a first
    // student is a separate widget, given to m_body together with m_results.
    m_results->setCurrentIndex(shown.isEmpty() ? 1 : 0);
    m_body->setState(m_logic->loadState());

    // The number on the pill includes the locked students, because they are part of the selection.
    if (state.pickSeveral)
        m_floating->setText(texts->memberSelectDone(int(m_logic->selectedMembers().size())));
    // Visibility is set before placing, because placeFloating() reserves the bottom strip only for
    // a button that is not hidden.
    m_floating->setVisible(m_logic->isSignedIn());
    placeFloating();
}

void MemberListPage::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    placeFloating();
}

bool MemberListPage::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed; it still goes on to the base class and to the watched widget.
    if (watched == m_signedIn && event->type() == QEvent::Resize)
        placeFloating();
    return Page::eventFilter(watched, event);
}

void MemberListPage::placeFloating()
{
    // The filter is installed on m_signedIn before the button exists, so an early resize may
    // arrive here first. m_listBox is assigned before m_floating, so this test covers it too.
    if (!m_floating || !m_signedIn)
        return;
    const QRect area = m_signedIn->rect();
    const bool pill = m_logic->mode() == MemberListLogic::Mode::pickSeveral;
    // The edge is the gap under the button and also part of the strip kept free of cards below: 48
    // + 16 + 8 = 72 for the pill, 56 + 20 + 8 = 84 for the round button.
    const int edge = pill ? 16 : 20;
    if (pill) {
        // The pill leaves 24 pixels on each side until it reaches 360. An area 400 wide gives 352
        // at x = 24; one 800 wide gives 360 at x = 220.
        const int width = std::min(area.width() - 48, 360);
        m_floating->setFixedWidth(width);
        m_floating->move((area.width() - width) / 2, area.height() - m_floating->height() - edge);
    } else {
        m_floating->move(area.width() - m_floating->width() - 40, area.height() - m_floating->height() - edge);
    }
    // Raised each time, since it overlaps siblings that would otherwise be able to cover it.
    m_floating->raise();
    // The button's strip is kept out of the list, so it never covers a card's button or the
    // letter index wherever the list is scrolled.
    m_listBox->layout()->setContentsMargins(0, 0, 4, m_floating->isHidden() ? 0 : m_floating->height() + edge + 8);
}

void MemberListPage::showHeader(bool visible)
{
    // A run in the other direction is stopped first, so that its start and end values are not
    // changed under way.
    m_headerFade->stop();
    // Installed for the length of the fade; the widget owns the effect, and the finished handler
    // removes it by setting null.
    if (!m_header->graphicsEffect())
        m_header->setGraphicsEffect(new QGraphicsOpacityEffect(m_header));
    // Each fade starts from a full end, not from the current height. The end value is also what
    // the finished handler reads to tell showing from hiding.
    m_headerFade->setStartValue(visible ? 0.0 : 1.0);
    m_headerFade->setEndValue(visible ? 1.0 : 0.0);
    m_headerFade->start();
}

void MemberListPage::onCardTapped(const SharedMember &member)
{
    switch (m_logic->mode()) {
    case MemberListLogic::Mode::pickOne:
        // The result is a copy of the student, so the caller does not share the list's record.
        close(QVariant::fromValue(Member(*member)));
        return;
    case MemberListLogic::Mode::pickSeveral:
        // Asks for the opposite of the present tick. On a locked student the logic ignores the
        // request, so the tap changes nothing.
        m_logic->setTicked(member, !m_logic->isSelected(*member));
        return;
    case MemberListLogic::Mode::manage:
    case MemberListLogic::Mode::tagMembers:
        openDetail(member);
        return;
    }
}

// The student is taken by value so that the shared record stays alive for as long as the coroutine
// needs it, whatever happens to the list.
QCoro::Task<void> MemberListPage::openDetail(SharedMember member)
{
    MemberDetailPage *page = MemberDetailPage::open(member);
    if (!page)
        co_return;
    const QPointer<MemberListPage> self(this);
    // The page's result is taken from its closed signal instead of being awaited. A result that is
    // not a Member, such as none at all, leaves the list as it is.
    connect(page, &Page::closed, this, [self](const QVariant &result) {
        if (self && result.canConvert<Member>())
            self->m_logic->replaceMember(result.value<Member>());
    });
}

// Taken by value because the signal's reference does not outlast the wait for the pushed page.
QCoro::Task<void> MemberListPage::openRenew(SharedMember member)
{
    Navigator *navigator = Navigator::instance();
    if (!navigator)
        co_return;
    const QPointer<MemberListPage> self(this);
    QString route = QStringLiteral("/editLessonHourPage");
    QVariant argument = QVariant::fromValue(member);
    const QVariant result = co_await navigator->pushWith(std::move(route), std::move(argument));
    // This route answers with a shared record where the detail page gives a plain Member, so the
    // type tested differs. The list may also have closed while the page was open.
    if (!self || !result.canConvert<SharedMember>())
        co_return;
    // The variant can hold a null pointer of the right type, which must not be dereferenced.
    if (const SharedMember changed = result.value<SharedMember>())
        self->m_logic->replaceMember(*changed);
}

QCoro::Task<void> MemberListPage::signIn()
{
    UserStateService *users = locate<UserStateService>();
    if (!users)
        co_return;
    const QPointer<MemberListPage> self(this);
    const bool signedIn = co_await users->login();
    // If the logic has already heard the login event, it has set its flag and reloaded by itself,
    // and a second reload is skipped.
    if (self && signedIn && !self->m_logic->isSignedIn()) {
        self->m_logic->refreshData();
    }
}

// No result is awaited here: a new student enters the list through the logic's event listeners,
// which also sort and search again.
void MemberListPage::addStudent()
{
    if (Navigator *navigator = Navigator::instance())
        navigator->pushPage(new AddMemberPage);
}

QCoro::Task<void> MemberListPage::showSortSheet()
{
    const auto texts = L();
    auto *card = new DialogCard(QStringLiteral("memberSortSheet"), 480);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 12, 20, 20);
    column->setSpacing(4);
    auto *title = new QLabel(texts->memberSortTitle(), card);
    AppTypography::setRole(title, TextRole::sheetTitle, TextTone::primary);
    column->addWidget(title);
    column->addSpacing(8);
    // A small dialog: a sheet across the window's foot is a phone's way.
    auto *sheet = new ModalSheet(this, card);
    // The labels follow the order of the Sort enum, because the row index is cast to it and back.
    // A new order needs its label at the same position and a higher loop limit.
    const QStringList labels{texts->memberSortByName(), texts->memberSortHoursAsc(), texts->memberSortHoursDesc()};
    const AppThemeColors &colors = AppThemeColors::current();
    for (int i = 0; i < 3; ++i) {
        const bool current = int(m_logic->sort()) == i;
        auto *row = new QPushButton(labels[i], card);
        row->setObjectName(QStringLiteral("memberSort_%1").arg(i));
        row->setCursor(Qt::PointingHandCursor);
        row->setMinimumHeight(48);
        // Right-to-left layout moves the tick icon to the right of the label.
        row->setLayoutDirection(Qt::RightToLeft);
        if (current)
            row->setIcon(QIcon(LineGlyph::pixmap(
                [](QPainter &p, const QRectF &r, const QColor &ink) { LineGlyph::paint(p, LineGlyph::Shape::check, r, ink); },
                colors.primaryInk, 20, devicePixelRatioF())));
        row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0 14px; border: none; border-radius: 12px;"
                                          " background: %1; color: %2; }"
                                          "QPushButton:hover { background: %3; }"
                                          "QPushButton[focusVisible=\"true\"]:focus { border: 2px solid %4; }")
                               .arg(current ? SheetParts::css(colors.primarySoft) : QStringLiteral("transparent"),
                                    SheetParts::css(current ? colors.primaryInk : colors.textPrimary),
                                    SheetParts::css(current ? colors.primarySoft : colors.surface2),
                                    SheetParts::css(AppTheme::focusRing(AppTheme::isDark()))));
        AppTypography::setRole(row, current ? TextRole::labelBold : TextRole::body);
        // The current order is the default button, so Enter confirms it, and setSort() then
        // returns without a redraw.
        row->setDefault(current);
        // The row's index is the sheet's result: a click on the third row finishes with 2, which
        // becomes Sort::hourDesc below.
        connect(row, &QPushButton::clicked, sheet, [sheet, i] { sheet->finish(i); });
        column->addWidget(row);
    }
    const QPointer<MemberListPage> self(this);
    const std::optional<QVariant> picked = co_await sheet->result();
    // Without a picked value the order stays as it was. self is tested because the list can close
    // while the sheet is open.
    if (self && picked)
        self->m_logic->setSort(MemberListLogic::Sort(picked->toInt()));
}
#include "moc_member_list_page.cpp"
