/*
 * Builds the side drawer of the timetable: tutor card, view grid, schedule list and two footer
 * rows. It keeps no schedule data beyond a snapshot of what is shown; LessonTableLogic supplies
 * the state and announces changes by id, and the drawer redraws the part concerned. User choices
 * go the other way, into the logic, mostly along with a request to close. The multi-step actions
 * are coroutines that work on guarded pointers to the window and the logic, so they can outlast
 * the drawer. A null logic is tolerated and shows an empty list.
 */
#include "ui/lesson_table/schedule_drawer.h"

#include "core/app/frame_prefs.h"
#include "core/app/mine_prefs.h"
#include "core/app/service_locator.h"
#include "core/eventbus/event_names.h"
#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "core/service/storage_service.h"
#include "core/service/user_state_service.h"
#include "core/util/schedule_name_formatter.h"
#include "ui/lesson_table/create_schedule_sheet.h"
#include "ui/lesson_table/drawer_tutor_card.h"
#include "ui/lesson_table/drawer_view_grid.h"
#include "ui/lesson_table/lesson_table_logic.h"
#include "ui/lesson_table/schedule_delete_dialog.h"
#include "ui/lesson_table/schedule_list_item.h"
#include "ui/lesson_table/schedule_options_sheet.h"
#include "ui/lesson_table/schedule_rename_dialog.h"
#include "ui/widgets/sheet_parts.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/side_drawer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int scheduleDrawerRadius = 16;
constexpr int scheduleDrawerSidePadding = 16;

using SheetParts::css;

// A one-pixel line, starting indent pixels in.
QWidget *scheduleDrawerDivider(QWidget *parent, int indent)
{
    auto *holder = new QWidget(parent);
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(indent, 0, 0, 0);
    auto *line = new QFrame(holder);
    line->setProperty("role", QStringLiteral("divider"));
    layout->addWidget(line);
    return holder;
}
} // namespace

// Builds the fixed parts once and wires them up. What depends on the logic is filled in by rebuild
// at the end, and again whenever a refresh signal or an account event comes in.
ScheduleDrawer::ScheduleDrawer(LessonTableLogic *logic, QWidget *parent)
    : QWidget(parent)
    , m_logic(logic)
    , m_card(new DrawerTutorCard(this))
    , m_viewGrid(new DrawerViewGrid(this))
    , m_scheduleList(new QWidget(this))
    , m_scheduleLayout(new QVBoxLayout(m_scheduleList))
{
    const AppThemeColors &c = AppThemeColors::current();
    const auto texts = L();
    setObjectName(QStringLiteral("scheduleDrawer"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, scheduleDrawerSidePadding, 0, 12);
    layout->setSpacing(0);

    auto *cardHolder = new QHBoxLayout;
    cardHolder->setContentsMargins(scheduleDrawerSidePadding, 0, scheduleDrawerSidePadding, 0);
    cardHolder->addWidget(m_card);
    layout->addLayout(cardHolder);
    layout->addSpacing(8);

    // The views and the schedules scroll together; the card and the two rows stay.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("drawerScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("drawerBody"));
    body->setStyleSheet(QStringLiteral("#drawerBody { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(scheduleDrawerSidePadding, 8, scheduleDrawerSidePadding, 8);
    bodyLayout->setSpacing(0);
    bodyLayout->addWidget(sectionHeading(texts->calendarViewSection()));
    bodyLayout->addSpacing(10);
    bodyLayout->addWidget(m_viewGrid);
    bodyLayout->addSpacing(20);

    auto *create = new QPushButton(texts->scheduleCreateTitle(), body);
    create->setObjectName(QStringLiteral("createScheduleButton"));
    create->setCursor(Qt::PointingHandCursor);
    create->setIcon(DrawerGlyph::pixmap(DrawerGlyph::Shape::plus, c.primary, 14, devicePixelRatioF()));
    create->setIconSize(QSize(14, 14));
    AppTypography::setRole(create, TextRole::smallStrong, TextTone::accent);
    create->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none;"
                                         " border-radius: 13px; padding: 5px 10px; }"
                                         " QPushButton:hover, QPushButton[focusVisible=\"true\"]:focus { background: %2; }")
                              .arg(css(SheetParts::withAlpha(c.primary, 0.10)),
                                   css(SheetParts::withAlpha(c.primary, 0.18))));
    // The button was created under body, but the heading's layout takes it in and makes the
    // heading row its parent.
    bodyLayout->addWidget(sectionHeading(texts->scheduleMySchedules(), create));
    bodyLayout->addSpacing(10);
    m_scheduleList->setObjectName(QStringLiteral("scheduleList"));
    m_scheduleLayout->setContentsMargins(0, 0, 0, 0);
    m_scheduleLayout->setSpacing(8);
    bodyLayout->addWidget(m_scheduleList);
    bodyLayout->addStretch(1);
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);

    layout->addWidget(scheduleDrawerDivider(this, 0));
    auto *settings = footerRow(QStringLiteral("drawerSettingsRow"), DrawerGlyph::Shape::settings,
                               texts->tableDrawerSettings(), true);
    layout->addWidget(settings);
    // Lines up with the row text: 16 + 4 margin, 20 glyph and 12 spacing make 52. A change to
    // those values in footerRow has to be repeated here.
    layout->addWidget(scheduleDrawerDivider(this, 52));
    auto *reload = footerRow(QStringLiteral("drawerRefreshRow"), DrawerGlyph::Shape::refresh,
                             texts->tableDrawerRefresh(), false);
    layout->addWidget(reload);

    connect(m_card, &DrawerTutorCard::clicked, this, &ScheduleDrawer::closeRequested);
    connect(m_viewGrid, &DrawerViewGrid::viewChosen, this, [this](CalendarViewType view) {
        if (m_logic)
            m_logic->switchLessonTableView(view);
        Q_EMIT closeRequested();
    });
    // Passes the window, not the drawer, as the context, so the sheets shown later do not hang on
    // a drawer that may be gone.
    connect(create, &QPushButton::clicked, this,
            [this] { createSchedule(QPointer<QWidget>(window()), m_logic); });
    // footerRow returns a QWidget but builds a QPushButton, which is what makes this cast valid;
    // keep the two in step.
    connect(static_cast<QPushButton *>(settings), &QPushButton::clicked, this, [this] {
        Q_EMIT closeRequested();
        if (m_logic)
            m_logic->customLessonTableSetting();
    });
    connect(static_cast<QPushButton *>(reload), &QPushButton::clicked, this, [this] {
        Q_EMIT closeRequested();
        if (m_logic)
            m_logic->refresh();
    });
    if (m_logic)
        connect(m_logic, &LessonTableLogic::refreshRequested, this, &ScheduleDrawer::onRefreshRequested);
    // Right after a sign-in the account may still be on its way.
    m_events.on(Events::userInfoUpdated, [this](const QVariant &) { showTutor(); });
    m_events.on(Events::onLogin, [this](const QVariant &) { showTutor(); });
    m_events.on(Events::onLogout, [this](const QVariant &) { showTutor(); });
    rebuild();
}

// Reports the drawer as hidden here because, once this body has run, a hide event no longer
// reaches this class's override.
ScheduleDrawer::~ScheduleDrawer()
{
    tellShown(false);
}

// Creates the drawer without a parent, hands it to a SideDrawer and returns that outer widget. The
// drawer does not close itself: it emits closeRequested, and the connection below passes the wish
// on.
SideDrawer *ScheduleDrawer::open(QWidget *host, LessonTableLogic *logic)
{
    auto *drawer = new ScheduleDrawer(logic);
    auto *side = new SideDrawer(host, drawer, drawerWidth);
    connect(drawer, &ScheduleDrawer::closeRequested, side, &SideDrawer::closeDrawer);
    // What slides out is no longer looked at.
    connect(side, &SideDrawer::closed, drawer, [drawer] {
        // Set before the report, so a show event that comes after closing cannot mark the drawer
        // as shown again.
        drawer->m_closing = true;
        drawer->tellShown(false);
    });
    return side;
}

QString ScheduleDrawer::displayName(const ScheduleEntity &schedule)
{
    return ScheduleEntityLocalizedName::localizedDisplayName(schedule, *L());
}

// The row starts out as a child of the drawer; adding it to a layout moves it under that layout's
// widget. A trailing widget sits at the right edge, as the label takes the stretch.
QWidget *ScheduleDrawer::sectionHeading(const QString &text, QWidget *trailing)
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(2, 0, 0, 0);
    auto *label = new QLabel(text, row);
    label->setProperty("role", QStringLiteral("section"));
    layout->addWidget(label, 1);
    if (trailing)
        layout->addWidget(trailing);
    return row;
}

QWidget *ScheduleDrawer::footerRow(const QString &name, DrawerGlyph::Shape glyph, const QString &text,
                                   bool chevron)
{
    const AppThemeColors &c = AppThemeColors::current();
    auto *row = new QPushButton(this);
    row->setObjectName(name);
    row->setCursor(Qt::PointingHandCursor);
    row->setMinimumHeight(48);
    row->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"
                                      " QPushButton:hover, QPushButton[focusVisible=\"true\"]:focus { background: %1; }")
                           .arg(css(c.surface2)));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(scheduleDrawerSidePadding + 4, 0, scheduleDrawerSidePadding, 0);
    layout->setSpacing(12);
    layout->addWidget(new DrawerGlyphLabel(glyph, c.textSub, 20, row));
    auto *label = new QLabel(text, row);
    AppTypography::setRole(label, TextRole::bodySmall, TextTone::primary);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(label, 1);
    if (chevron)
        layout->addWidget(new DrawerGlyphLabel(DrawerGlyph::Shape::chevron, c.textMute, 16, row));
    return row;
}

// Maps the logic's refresh ids to the redraw that covers them: one id rebuilds the whole state,
// one the tutor card, one the schedule list. An id not listed here is ignored.
void ScheduleDrawer::onRefreshRequested(const QString &id)
{
    if (id == LessonTableLogic::floatingActionButtonId)
        rebuild();
    else if (id == LessonTableLogic::studentCountUpdatingId)
        showTutor();
    else if (id == LessonTableLogic::scheduleListId)
        rebuildScheduleList();
}

void ScheduleDrawer::showTutor()
{
    // Signed out (the stored name may be the last account's) nothing of an account shows;
    // creating a schedule stays, and asks for the sign-in first.
    auto *users = locate<UserStateService>();
    if (!users || !users->isLogin()) {
        m_card->setSignedOut();
        return;
    }
    auto *storage = locate<StorageService>();
    const QString userName = storage ? storage->getString(FramePrefs::userName) : QString();
    const QString avatar = storage ? storage->getString(MinePrefs::userAvatar) : QString();
    m_card->setTutor(userName, avatar, m_logic ? m_logic->studentCount() : std::nullopt,
                     m_logic && m_logic->studentCountUpdating());
}

void ScheduleDrawer::rebuild()
{
    showTutor();
    m_viewGrid->setCurrentView(m_logic ? m_logic->currentView() : CalendarViewType::Week);
    rebuildScheduleList();
}

// Redraws the list when what it shows has changed: schedules, current schedule or failure. An
// unchanged successful state returns early and leaves the existing items alone, while a change
// from failure to success rebuilds even when the list is the same, since the error row has to go.
void ScheduleDrawer::rebuildScheduleList()
{
    const QList<ScheduleEntity> schedules = m_logic ? m_logic->scheduleList() : QList<ScheduleEntity>();
    const std::optional<ScheduleEntity> current = m_logic ? m_logic->currentSchedule() : std::nullopt;
    const bool failed = m_logic && m_logic->scheduleListFailed();
    // The list starts empty, as an empty list with no current schedule would show it. A retry
    // that failed again makes its error afresh, retry button enabled.
    if (!failed && !m_shownFailed && schedules == m_shownSchedules && current == m_shownCurrent)
        return;
    m_shownSchedules = schedules;
    m_shownCurrent = current;
    m_shownFailed = failed;

    // An item may be the one whose tap led here: it goes once its event is over.
    while (QLayoutItem *item = m_scheduleLayout->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            // Hiding and unparenting take the old item off the screen and out of the list at once,
            // though its deletion waits.
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
        delete item;
    }
    // The local default stands in for the timetable only; the drawer does not pass it off as
    // the tutor's list.
    if (failed) {
        m_scheduleLayout->addWidget(scheduleListError());
        return;
    }
    for (const ScheduleEntity &schedule : schedules) {
        // Compares ids, not whole schedules, so a renamed current schedule stays marked. Two unset
        // ids count as equal.
        const bool isCurrent = current && current->id == schedule.id;
        auto *item = new ScheduleListItem(schedule, displayName(schedule), isCurrent, m_scheduleList);
        // Captures the schedule by value, because the loop variable refers to a list that ends
        // with this function.
        connect(item, &ScheduleListItem::tapped, this, [this, schedule] {
            if (m_logic)
                m_logic->switchSchedule(schedule);
            Q_EMIT closeRequested();
        });
        connect(item, &ScheduleListItem::optionsRequested, this,
                [this, schedule] { showOptions(QPointer<QWidget>(window()), m_logic, schedule); });
        m_scheduleLayout->addWidget(item);
    }
}

// Returns a message with a retry button, owned by the list widget. A click starts a load but
// leaves this row in place; it is the next rebuildScheduleList that removes it.
QWidget *ScheduleDrawer::scheduleListError()
{
    const auto texts = L();
    auto *holder = new QWidget(m_scheduleList);
    holder->setObjectName(QStringLiteral("scheduleListError"));
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(2, 4, 0, 4);
    layout->setSpacing(8);
    auto *message = new QLabel(texts->commonLoadFailed(), holder);
    message->setWordWrap(true);
    AppTypography::setRole(message, TextRole::caption, TextTone::sub);
    layout->addWidget(message, 1);
    auto *retry = new QPushButton(texts->commonRetry(), holder);
    retry->setObjectName(QStringLiteral("scheduleListRetry"));
    AppTheme::setLook(retry, Look::textButton);
    layout->addWidget(retry);
    connect(retry, &QPushButton::clicked, this, [this, retry] {
        // One request at a time; the list or a fresh error replaces the button.
        retry->setEnabled(false);
        if (m_logic)
            m_logic->loadScheduleList();
    });
    return holder;
}

// Once m_closing is set, a show event reports false instead of true.
void ScheduleDrawer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    tellShown(!m_closing);
}

void ScheduleDrawer::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    tellShown(false);
}

void ScheduleDrawer::tellShown(bool shown)
{
    if (m_logic)
        m_logic->setDrawerShown(shown);
}

void ScheduleDrawer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Rounded on the open side only.
    QPainterPath path;
    // Shifting the left edge 16 pixels out puts the curves of the left corners outside the widget:
    // at a width of 300 the shape runs from -16 to 300, and the visible left side is square.
    path.addRoundedRect(QRectF(rect()).adjusted(-scheduleDrawerRadius, 0, 0, 0), scheduleDrawerRadius, scheduleDrawerRadius);
    painter.fillPath(path, AppThemeColors::current().surface);
}

// Offers rename or delete for one schedule. The arguments are copies or guarded pointers kept in
// the coroutine's frame, and no drawer member is used after the first wait, so the drawer may
// close meanwhile. The pointers are tested again after a wait, as the window or the logic can be
// destroyed during it.
QCoro::Task<void> ScheduleDrawer::showOptions(QPointer<QWidget> context, QPointer<LessonTableLogic> logic,
                                              ScheduleEntity schedule)
{
    if (!context)
        co_return;
    const QString name = displayName(schedule);
    const std::optional<ScheduleOptionsSheet::Action> action =
        co_await ScheduleOptionsSheet::choose(context, name, !schedule.isDefault);
    if (!action || !context)
        co_return;
    if (*action == ScheduleOptionsSheet::Action::rename) {
        // Stays an empty function when the schedule has no id, as there is then nothing to rename
        // by.
        ScheduleRenameDialog::Submit submit;
        if (schedule.id)
            submit = [logic, id = *schedule.id](QString newName) {
                return renameAndReport(logic, id, std::move(newName));
            };
        co_await ScheduleRenameDialog::run(context, name, std::move(submit));
        co_return;
    }
    // Reached for an action other than rename, so a further value in the Action enum would land
    // here as a delete.
    const bool remove = co_await ScheduleDeleteDialog::confirm(context, name);
    if (remove && schedule.id && logic)
        co_await logic->deleteSchedule(*schedule.id);
}

// Gives the dialog a yes or no and shows the error itself. A logic destroyed in the meantime
// counts as a failed rename, so the user gets the same message as when renameSchedule returns
// false.
QCoro::Task<bool> ScheduleDrawer::renameAndReport(QPointer<LessonTableLogic> logic, QString id, QString name)
{
    bool renamed = false;
    if (logic)
        renamed = co_await logic->renameSchedule(id, name);
    if (!renamed)
        if (LoadingOverlay *overlay = LoadingOverlay::find())
            overlay->showError(L()->commonOperationFailed());
    co_return renamed;
}

// Runs sign-in, guard, form and creation in that order, stopping at the first that gives no
// go-ahead.
QCoro::Task<void> ScheduleDrawer::createSchedule(QPointer<QWidget> context, QPointer<LessonTableLogic> logic)
{
    if (!logic)
        co_return;
    const bool signedIn = co_await logic->ensureLoginForCreateSchedule();
    if (!signedIn)
        co_return;
    // The sign-in may have taken a while, so logic and window are tested again;
    // guardCreateSchedule stands last in the condition, so it is called on a living object.
    if (!logic || !context || !logic->guardCreateSchedule())
        co_return;
    const std::optional<CreateScheduleSheet::Result> result = co_await CreateScheduleSheet::ask(context);
    if (result && logic)
        co_await logic->createSchedule(result->name, qint64(result->color));
}
#include "moc_schedule_drawer.cpp"
