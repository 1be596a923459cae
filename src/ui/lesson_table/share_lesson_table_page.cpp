/*
 * Runs the share page: a calendar preview of the cached lessons, taps that mark free hours, and a
 * floating button that starts an output. A chosen output passes from showShareActions through
 * runOutput to one handler; the picture outputs first await composePoster, while the workbook
 * collects its lessons through lessonsIn. These are coroutines on a page that can go away
 * meanwhile, so they check a QPointer, or rely on composePoster's own check, before touching the
 * page again. m_capturing gives the preview its light look for the capture, and m_composing keeps
 * posters from overlapping.
 */
#include "ui/lesson_table/share_lesson_table_page.h"

#include "core/app/app_paths.h"
#include "core/app/service_locator.h"
#include "core/app/timetable_prefs.h"
#include "core/calendar/calendar_controller.h"
#include "core/calendar/calendar_tap_details.h"
#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "core/service/new_lesson_date_source.h"
#include "core/service/personal_data_export_service.h"
#include "core/service/share_service.h"
#include "core/service/storage_service.h"
#include "core/util/file_name_cleaner.h"
#include "core/util/save_file_mobile.h"
#include "core/util/schedule_excel_export.h"
#include "core/util/worker_thread.h"
#include "ui/calendar/calendar_pane.h"
#include "ui/calendar/calendar_view.h"
#include "ui/export/print_utils.h"
#include "ui/export/repaint_boundary_utils.h"
#include "ui/lesson_table/drawer_glyph.h"
#include "ui/lesson_table/lesson_table_logic.h"
#include "ui/lesson_table/share_export_button.h"
#include "ui/lesson_table/share_glyph.h"
#include "ui/lesson_table/share_poster.h"
#include "ui/lesson_table/share_preview.h"
#include "ui/routers/navigator.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/lesson_guide.h"
#include "ui/widgets/tap_area.h"

#include <QCoro/QCoroTimer>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <stdexcept>

namespace {
// The hours and the interval in minutes are passed as fallbacks when the settings are read, and
// stand alone when there is no storage. The interval also replaces a stored value of zero or less.
constexpr int shareLessonTableDefaultStartHour = 6;
constexpr int shareLessonTableDefaultEndHour = 22;
constexpr int shareLessonTableDefaultInterval = 60;
constexpr int shareLessonTableGuideBox = 64;
constexpr int shareLessonTableViewHeader = 56;

// Holds one step for the whole process, shared by setPosterStepForTesting and composePoster
// through the returned reference. It starts empty, and an empty step is skipped.
std::function<void()> &shareLessonTablePosterStep()
{
    static std::function<void()> step;
    return step;
}

// A view other than day or work week gets the week's icon, in line with the constructor, which
// starts on the week for a view the menu does not offer.
DrawerGlyph::Shape shareLessonTableViewIcon(CalendarViewType view)
{
    switch (view) {
    case CalendarViewType::Day: return DrawerGlyph::Shape::dayView;
    case CalendarViewType::WorkWeek: return DrawerGlyph::Shape::workWeekView;
    default: return DrawerGlyph::Shape::weekView;
    }
}

QString shareLessonTableViewLabel(CalendarViewType view)
{
    const auto texts = L();
    switch (view) {
    case CalendarViewType::Day: return texts->commonDay();
    case CalendarViewType::WorkWeek: return texts->shareViewWorkDay();
    default: return texts->commonWeek();
    }
}

// The three pictures of a poster.
struct ShareLessonTablePictures {
    QImage calendar;
    QImage qr;
    QImage logo;
};

// A null image becomes an exception here, so the reading stops before a poster could be laid out
// with a blank picture.
QImage shareLessonTableAsset(const QString &path)
{
    QImage image(path);
    if (image.isNull())
        throw std::runtime_error("cannot read " + path.toStdString());
    return image;
}
} // namespace

// A square icon of the share page's bar: hover, pressed and focus looks included.
class ShareBarButton : public TapArea {
public:
    using Paint = std::function<void(QPainter &, const QRectF &, const QColor &)>;

    ShareBarButton(const QString &name, QWidget *parent) : TapArea(parent) { setObjectName(name); setFixedSize(40, 40); }

    // The paint function and the colour are fixed until the next call, so a change of state needs
    // another setGlyph to show. The tool tip doubles as the accessible name because the button
    // carries no text.
    void setGlyph(Paint paint, QColor ink, const QString &toolTip)
    {
        m_paint = std::move(paint);
        m_ink = std::move(ink);
        setToolTip(toolTip);
        setAccessibleName(toolTip);
        update();
    }
    QColor ink() const { return m_ink; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF shape = QRectF(rect()).adjusted(2, 2, -2, -2);
        // The interaction shape is inset by 2 on each side, 36 by 36 inside the 40 by 40 button.
        // The 21 by 21 glyph starts at 40 / 2 - 10.5 = 9.5, which centres it.
        paintInteraction(painter, shape, 10, AppThemeColors::of(this).textPrimary);
        if (m_paint)
            m_paint(painter, QRectF(QPointF(width() / 2.0 - 10.5, height() / 2.0 - 10.5), QSizeF(21, 21)), m_ink);
    }

private:
    Paint m_paint;
    QColor m_ink;
};

// The clock is kept by reference, so the caller's object has to outlive the page. m_body must be
// initialised before the widgets that take it as parent, and the button before the animation that
// moves it.
ShareLessonTablePage::ShareLessonTablePage(CalendarViewType initialView, const Clock &clock, QWidget *parent)
    : Page(parent)
    , m_clock(clock)
    , m_storage(locate<StorageService>())
    , m_body(new QWidget(this))
    , m_controller(new CalendarController(this))
    , m_source(new SharePreview::CacheView(NewLessonDateSource::to(), this))
    , m_calendar(new CalendarView(m_body))
    , m_guideTarget(new QWidget(m_body))
    , m_shareButton(new ShareExportButton(m_body))
    , m_buttonAnimation(new QPropertyAnimation(m_shareButton, "pos", this))
{
    setObjectName(QStringLiteral("shareLessonTablePage"));
    setClosesOnEscape(true);
    setAutoFillBackground(true);
    m_currentView = views().contains(initialView) ? initialView : CalendarViewType::Week;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildAppBar();
    layout->addWidget(m_appBar);
    layout->addWidget(m_body, 1);
    m_body->setObjectName(QStringLiteral("shareLessonTableBody"));
    // The calendar, the guide target and the button have no layout inside the body; the filter
    // catches its resizes so that layoutBody can place them.
    m_body->installEventFilter(this);

    m_controller->setView(m_currentView);
    m_controller->setDisplayDate(m_clock.now());
    m_calendar->setObjectName(QStringLiteral("shareLessonTableCalendar"));
    m_calendar->setClock(m_clock);
    m_calendar->setController(m_controller);
    m_calendar->setTimeSlotViewSettings(readTimeSlots(m_storage));
    m_calendar->setViewHeaderHeight(shareLessonTableViewHeader);
    m_calendar->setDataSource(m_source);
    // The painter below is stored in the calendar, so it holds a guarded pointer to the page
    // rather than a bare one. It reads m_hideTitles at each paint, which is why a toggle needs no
    // more than a repaint.
    QPointer<ShareLessonTablePage> self(this);
    m_calendar->setAppointmentPainter([self](QPainter &painter, const QRectF &rect, const Appointment &appointment,
                                             AppointmentPaintForm, const AppThemeColors &) {
        SharePreview::paintLesson(painter, rect, appointment, self && self->m_hideTitles);
    });
    m_calendar->setTimeRegionPainter([](QPainter &painter, const QRectF &rect, const TimeRegion &,
                                        const AppThemeColors &colors) { SharePreview::paintMark(painter, rect, colors); });
    m_calendar->setTimeRegionLabel([](const TimeRegion &) { return L()->shareAvailable(); });
    connect(m_calendar, &CalendarView::tapped, this, &ShareLessonTablePage::onCalendarTapped);
    // The preview only marks: a press that moves drags nothing.
    for (CalendarPane *pane : m_calendar->findChildren<CalendarPane *>())
        pane->installEventFilter(this);
    applyLook();

    m_guideTarget->setObjectName(QStringLiteral("shareLessonTableGuideTarget"));
    // The target lies over the calendar just to give the tour a rectangle; mouse events pass
    // through it, so the cells beneath can still be tapped.
    m_guideTarget->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_guideTarget->resize(shareLessonTableGuideBox, shareLessonTableGuideBox);

    m_buttonAnimation->setDuration(buttonMoveMs);
    m_buttonAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_shareButton, &ShareExportButton::clicked, this, [this] { showShareActions(); });
    // Stopping the animation comes first, or it would go on moving the button against the pointer.
    // The drag starts from the place the button belongs, not from a point halfway through a
    // running animation, and from here on m_shareButtonOffset holds a value.
    connect(m_shareButton, &ShareExportButton::dragStarted, this, [this] {
        m_buttonAnimation->stop();
        m_shareButtonOffset = shownButtonPosition();
        placeShareButton(false);
    });
    // Each delta is added to the stored position, and the sum is clamped to the body before it is
    // stored, so movement beyond an edge does not pile up in the offset.
    connect(m_shareButton, &ShareExportButton::dragMoved, this, [this](QPoint delta) {
        const QPoint from = m_shareButtonOffset.value_or(shownButtonPosition());
        m_shareButtonOffset = SharePreview::clampButton(from + delta, m_body->size());
        placeShareButton(false);
    });
    // The snapped position becomes the new offset before the button is placed, so the animation
    // and any later layout aim at the same spot.
    connect(m_shareButton, &ShareExportButton::dragFinished, this, [this] {
        m_shareButtonOffset = SharePreview::snapButton(shownButtonPosition(), m_body->size());
        placeShareButton(true);
    });
    m_shareButton->raise();
}

ShareLessonTablePage::~ShareLessonTablePage() = default;

// Does nothing when there is no navigator. Without a timetable logic to take the clock from, the
// system clock is used.
void ShareLessonTablePage::open(CalendarViewType initialView)
{
    Navigator *navigator = Navigator::instance();
    if (!navigator)
        return;
    const LessonTableLogic *timetable = LessonTableLogic::to();
    navigator->pushPage(new ShareLessonTablePage(initialView, timetable ? timetable->clock() : Clock::system()));
}

const QList<CalendarViewType> &ShareLessonTablePage::views()
{
    static const QList<CalendarViewType> list{CalendarViewType::Day, CalendarViewType::Week, CalendarViewType::WorkWeek};
    return list;
}

// With a null storage the three default numbers stay and nonWorkingDays keeps whatever
// TimeSlotViewSettings starts with; the weekend fallback of 6 and 7 applies to a storage whose
// list cannot be read.
TimeSlotViewSettings ShareLessonTablePage::readTimeSlots(const StorageService *storage)
{
    TimeSlotViewSettings slots;
    slots.startHour = shareLessonTableDefaultStartHour;
    slots.endHour = shareLessonTableDefaultEndHour;
    slots.timeIntervalMinutes = shareLessonTableDefaultInterval;
    if (storage) {
        slots.startHour = double(storage->getInt(TimetablePrefs::startHour, shareLessonTableDefaultStartHour));
        slots.endHour = double(storage->getInt(TimetablePrefs::endHour, shareLessonTableDefaultEndHour));
        slots.timeIntervalMinutes = int(storage->getInt(TimetablePrefs::timeInterval, shareLessonTableDefaultInterval));
        // An unreadable list keeps the default weekend rather than hiding days at random.
        slots.nonWorkingDays = TimetablePrefs::readNonWorkingDays(*storage).value_or(QList<int>{6, 7});
    }
    // Checked after the read, since a stored zero or negative number counts as a present value and
    // would not trigger the fallback given to getInt.
    if (slots.timeIntervalMinutes <= 0)
        slots.timeIntervalMinutes = shareLessonTableDefaultInterval;
    // Every hour in sight: the slots share the height, and the labels never follow the
    // timetable's twelve-hour choice.
    slots.timeIntervalHeight = -1;
    slots.timeFormat = QStringLiteral("HH:mm");
    slots.dateFormat = QStringLiteral("d");
    slots.dayFormat = QStringLiteral("EEE");
    return slots;
}

void ShareLessonTablePage::buildAppBar()
{
    m_appBar = new AppBar(L()->scheduleShare(), this);
    m_appBar->setObjectName(QStringLiteral("shareLessonTableBar"));
    connect(m_appBar, &AppBar::backRequested, this, [this] { close(); });
    m_viewButton = new ShareBarButton(QStringLiteral("shareLessonTableViewMenu"), m_appBar);
    m_titleButton = new ShareBarButton(QStringLiteral("shareLessonTableTitleToggle"), m_appBar);
    m_appBar->addAction(m_viewButton);
    m_appBar->addAction(m_titleButton);
    connect(m_viewButton, &TapArea::clicked, this, &ShareLessonTablePage::showViewMenu);
    connect(m_titleButton, &TapArea::clicked, this, [this] { setHideTitles(!m_hideTitles); });
    updateBarButtons();
}

// Has to run after each change of m_currentView or m_hideTitles, because the glyph functions
// capture the shapes by value. The title button's icon shows the present state, while its tool tip
// names what a click will do: with titles hidden it offers to show them.
void ShareLessonTablePage::updateBarButtons()
{
    const AppThemeColors &c = AppThemeColors::current();
    const DrawerGlyph::Shape viewIcon = shareLessonTableViewIcon(m_currentView);
    m_viewButton->setGlyph([viewIcon](QPainter &p, const QRectF &r, const QColor &ink) { DrawerGlyph::paint(p, r, viewIcon, ink); },
                           c.textSub, L()->statSwitch());
    const ShareGlyph::Shape blur = m_hideTitles ? ShareGlyph::Shape::blurOn : ShareGlyph::Shape::blurOff;
    m_titleButton->setGlyph([blur](QPainter &p, const QRectF &r, const QColor &ink) { ShareGlyph::paint(p, r, blur, ink); },
                            m_hideTitles ? c.primary : c.textSub,
                            m_hideTitles ? L()->shareShowTitle() : L()->shareHideTitle());
}

void ShareLessonTablePage::showViewMenu()
{
    const AppThemeColors &c = AppThemeColors::current();
    // The menu is built afresh for each opening, so its labels, colours and check mark match the
    // present state. It is not deleted on close, which keeps m_viewMenu valid until this delete or
    // the end of the page.
    delete m_viewMenu;
    m_viewMenu = new QMenu(this);
    m_viewMenu->setObjectName(QStringLiteral("shareLessonTableViewList"));
    m_viewMenu->setAttribute(Qt::WA_DeleteOnClose, false);
    m_viewMenu->setStyleSheet(
        QStringLiteral("QMenu { background: %1; border: 1px solid %2; border-radius: 12px; padding: 6px 0; }"
                       " QMenu::item { min-height: 48px; padding: 0 28px 0 14px; color: %3; background: transparent; }"
                       " QMenu::item:selected { background: %4; }"
                       " QMenu::item:checked { color: %5; }"
                       " QMenu::indicator { width: 0; height: 0; }"
                       " QMenu::icon { padding-left: 14px; }")
            .arg(AppTheme::cssColor(c.surface), AppTheme::cssColor(c.border), AppTheme::cssColor(c.textPrimary),
                 AppTheme::cssColor(c.surface2), AppTheme::cssColor(c.primary)));
    const qreal ratio = devicePixelRatioF();
    for (CalendarViewType view : views()) {
        const bool current = view == m_currentView;
        QAction *action = m_viewMenu->addAction(shareLessonTableViewLabel(view));
        action->setObjectName(QStringLiteral("shareView_%1").arg(int(view)));
        action->setCheckable(true);
        action->setChecked(current);
        // The current view shows a check in place of its own icon; the style sheet above shrinks
        // the menu's built-in indicator to nothing, so the icon has to carry the mark.
        action->setIcon(DrawerGlyph::pixmap(current ? DrawerGlyph::Shape::check : shareLessonTableViewIcon(view),
                                            current ? c.primary : c.textSub, 20, ratio));
        QFont font = AppTypography::font(current ? TextRole::labelStrong : TextRole::bodySmall, this->font());
        action->setFont(font);
        connect(action, &QAction::triggered, this, [this, view] { setCurrentView(view); });
    }
    m_viewMenu->popup(m_viewButton->mapToGlobal(QPoint(m_viewButton->width() - 4, m_viewButton->height())));
}

void ShareLessonTablePage::setCurrentView(CalendarViewType view)
{
    // Choosing the current view again, or a view the menu does not offer, changes nothing.
    if (view == m_currentView || !views().contains(view))
        return;
    m_currentView = view;
    // The displayed date stays; only the days around it change.
    m_controller->setView(view);
    updateBarButtons();
}

void ShareLessonTablePage::setHideTitles(bool hide)
{
    if (hide == m_hideTitles)
        return;
    m_hideTitles = hide;
    updateBarButtons();
    // No data is reloaded: the appointment painter picks up the new flag as the calendar and its
    // panes repaint.
    m_calendar->update();
    for (CalendarPane *pane : m_calendar->findChildren<CalendarPane *>())
        pane->update();
}

// A tap on the header marks nothing. The other targets toggle a mark in m_availableRegions, the
// page's own list, which is then handed to the calendar; a tap without a valid date counts as a
// tap on the clock's present time.
void ShareLessonTablePage::onCalendarTapped(const CalendarTapDetails &details)
{
    if (details.target == CalendarTapDetails::Target::Header)
        return;
    const QDateTime start = details.date.isValid() ? details.date : m_clock.now();
    SharePreview::toggleMark(m_availableRegions, start);
    // The mark is the answer to a tap; a selected cell would only cover it, and the poster.
    m_controller->setSelectedDate(QDateTime());
    m_calendar->setTimeRegions(m_availableRegions);
}

void ShareLessonTablePage::applyLook()
{
    // While a poster is captured the preview takes the light look whatever the theme.
    // Set on each widget: the theme's style sheet keeps children from inheriting a palette.
    const QPalette palette = m_capturing ? AppTheme::palette(AppThemeColors::light(), false) : QPalette();
    // A default-constructed QPalette removes the widget's own override, so the same loop both sets
    // the light look and takes it away again. Whoever changes m_capturing has to call this method
    // afterwards.
    m_calendar->setPalette(palette);
    for (QWidget *child : m_calendar->findChildren<QWidget *>())
        child->setPalette(palette);
    if (m_capturing) {
        m_calendar->setCellBorderColor(QColor(0xFFE5E8EC));
        m_calendar->setTodayHighlightColor(QColor(0xFF2563EB));
    } else {
        // Back to the window's theme: its border and accent.
        m_calendar->setCellBorderColor(QColor());
        m_calendar->setTodayHighlightColor(QColor());
    }
}

// The resize is acted on but still passed on to the base class. A mouse move over a pane is
// swallowed by returning true, so the pane never receives it.
bool ShareLessonTablePage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_body && event->type() == QEvent::Resize)
        layoutBody();
    if (event->type() == QEvent::MouseMove && qobject_cast<CalendarPane *>(watched))
        return true;
    return Page::eventFilter(watched, event);
}

void ShareLessonTablePage::layoutBody()
{
    const QSize size = m_body->size();
    m_calendar->setGeometry(QRect(QPoint(0, 0), size));
    // The tour's target: a little left of the centre and a little above the middle.
    const double left = (size.width() - shareLessonTableGuideBox) * (1 - 0.35) / 2;
    // Each factor below 1 pulls the target back from the centre. In a body of 1000 by 664 the left
    // edge is 936 * 0.65 / 2 = 304.2, against 468 when centred, and the top is 600 * 0.9 / 2 =
    // 270, against 300.
    const double top = (size.height() - shareLessonTableGuideBox) * (1 - 0.1) / 2;
    m_guideTarget->move(int(left), int(top));
    // A resize keeps the button inside without animating.
    m_buttonAnimation->stop();
    placeShareButton(false);
}

// Until the first drag the default place for this body size is used. The clamped result is not
// written back, so a button pushed inward by a small window returns to its old place when the
// window grows again.
QPoint ShareLessonTablePage::shownButtonPosition() const
{
    const QSize body = m_body->size();
    return SharePreview::clampButton(m_shareButtonOffset.value_or(SharePreview::defaultButton(body)), body);
}

// The position comes from shownButtonPosition, so a caller stores a new offset first. A caller
// that passes false while an animation may be running has to stop it beforehand, as layoutBody
// does, or its next step would undo the move. A hidden page moves the button at once.
void ShareLessonTablePage::placeShareButton(bool animated)
{
    const QPoint target = shownButtonPosition();
    m_shareButton->raise();
    if (!animated || !isVisible()) {
        m_shareButton->move(target);
        return;
    }
    m_buttonAnimation->stop();
    m_buttonAnimation->setStartValue(m_shareButton->pos());
    m_buttonAnimation->setEndValue(target);
    m_buttonAnimation->start();
}

void ShareLessonTablePage::showEvent(QShowEvent *event)
{
    Page::showEvent(event);
    layoutBody();
    // Showing the page again lays it out again but does not schedule the tour a second time; the
    // flag is set before the coroutine starts.
    if (!m_guideScheduled) {
        m_guideScheduled = true;
        scheduleGuide();
    }
}

QCoro::Task<void> ShareLessonTablePage::scheduleGuide()
{
    // Without storage there is no tour, since it could not be remembered as shown. The page may
    // close or be destroyed during either await below, so both are followed by a check before a
    // member is used.
    if (!m_storage || m_storage->getBool(guideShownKey, false))
        co_return;
    QPointer<ShareLessonTablePage> self(this);
    // After the first frame, and a moment to take the page in.
    co_await QCoro::sleepFor(std::chrono::milliseconds(guideDelayMs));
    if (!self || self->isClosed() || !self->isVisible())
        co_return;
    // Written first: the tour shows at most once, even when the page closes during it.
    QString key = guideShownKey;
    co_await m_storage->setBool(std::move(key), true);
    if (!self || self->isClosed())
        co_return;
    LessonGuide::start(this, {{m_guideTarget, L()->shareGuideDescription(), L()->shareGuideTitle()}});
}

// Waits for the sheet, pauses, then awaits the chosen output to its end before emitting
// outputFinished. A cancelled sheet emits the signal straight away; a page closed during the pause
// starts no output and emits nothing.
QCoro::Task<void> ShareLessonTablePage::showShareActions()
{
    QPointer<ShareLessonTablePage> self(this);
    const std::optional<ShareSheets::Output> output = co_await ShareSheets::chooseOutput(this);
    if (!self)
        co_return;
    if (!output) {
        Q_EMIT outputFinished();
        co_return;
    }
    co_await QCoro::sleepFor(std::chrono::milliseconds(actionPauseMs));
    if (!self || self->isClosed())
        co_return;
    co_await runOutput(*output);
    if (self)
        Q_EMIT self->outputFinished();
}

// Each handler is awaited rather than just started, so the caller's outputFinished comes after the
// work and not at its beginning.
QCoro::Task<void> ShareLessonTablePage::runOutput(ShareSheets::Output output)
{
    switch (output) {
    case ShareSheets::Output::share: co_await shareImageSystem(); break;
    case ShareSheets::Output::save: co_await saveImage(); break;
    case ShareSheets::Output::print: co_await printImage(); break;
    case ShareSheets::Output::excel: co_await exportExcel(); break;
    }
}

// Works in order: capture the calendar in the light look, read the other pictures on a worker,
// then lay out the poster and encode it. A standard exception on the way becomes an error message
// and an empty result, so callers need not report the failure again.
QCoro::Task<std::optional<QByteArray>> ShareLessonTablePage::composePoster()
{
    // One poster at a time: a second one would take the first one's pictures away.
    if (m_composing)
        co_return std::nullopt;
    m_composing = true;
    QPointer<ShareLessonTablePage> self(this);
    QString failure;
    std::optional<QByteArray> result;
    try {
        // Nothing is awaited between setting this flag and clearing it, and the capture is taken
        // in that stretch, so the light look is undone before the coroutine first hands control
        // back.
        m_capturing = true;
        applyLook();
        QImage calendarImage;
        try {
            calendarImage = RepaintBoundaryUtils::captureImage(m_calendar);
        } catch (...) {
            // The theme's look is put back before the exception goes on to the outer handler;
            // otherwise the preview would stay light after a failed capture.
            m_capturing = false;
            applyLook();
            throw;
        }
        m_capturing = false;
        applyLook();
        // The pictures are read on a worker thread while the window goes on drawing.
        auto readPictures = [calendarImage] {
            ShareLessonTablePictures read;
            read.calendar = calendarImage;
            read.qr = shareLessonTableAsset(QStringLiteral(":/assets/images/download_qr.png"));
            read.logo = shareLessonTableAsset(QStringLiteral(":/assets/images/ic_launcher.png"));
            return read;
        };
        // The calendar was captured beforehand on the window's thread, as widgets may not be
        // painted from a worker. The closure holds its own QImage and no pointer to the page, so
        // it does not depend on the page staying alive.
        ShareLessonTablePictures pictures = co_await WorkerThread::run(std::move(readPictures));
        if (!self)
            co_return std::nullopt;
        if (const std::function<void()> &step = shareLessonTablePosterStep())
            step();
        // Off the screen: laid out and drawn only into the picture.
        SharePoster poster(std::move(pictures.calendar), std::move(pictures.qr), std::move(pictures.logo),
                           window()->width());
        // The poster widget is a local of the coroutine and therefore lives across this await,
        // until the try block is left.
        result = co_await RepaintBoundaryUtils::capturePng(&poster, window()->devicePixelRatioF());
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
        // A null failure means success further down, so an exception without a message still gets
        // a text.
        if (failure.isEmpty())
            failure = QStringLiteral("unknown");
    }
    if (!self)
        co_return std::nullopt;
    // Reached on success and after a caught failure alike, and before the result is returned, so
    // the next poster can start. If the page is gone the flag went with it, and the return above
    // leaves it untouched.
    m_composing = false;
    if (!failure.isNull()) {
        if (LoadingOverlay *overlay = LoadingOverlay::find())
            overlay->showError(L()->shareGenFailed(failure));
        co_return std::nullopt;
    }
    co_return result;
}

// The poster is written to a file first and the share is given its path. The try block covers
// saving and sharing; a poster that could not be made was already reported by composePoster, so
// that case returns quietly.
QCoro::Task<void> ShareLessonTablePage::shareImageSystem()
{
    QPointer<ShareLessonTablePage> self(this);
    std::optional<QByteArray> poster = co_await composePoster();
    if (!poster || !self)
        co_return;
    QString failure;
    try {
        // Where the tutor finds pictures, under the week's name: the share offers its folder.
        QString folder = AppPaths::pictureSaveDir();
        // The name comes from the start of the shown week, whichever day is displayed, so the day,
        // week and work week views of one week give the same file name.
        QString name = FileNameCleaner::clean(ScheduleExcelExport::weekName(SharePreview::weekStart(shownWeek()).date()))
                       + QStringLiteral(".png");
        const QString path = co_await SaveFileMobile::saveIn(std::move(folder), std::move(*poster), std::move(name));
        QStringList files{path};
        QString text = L()->shareMyScheduleTitle();
        const QRectF anchor = PersonalDataExportService::sharePositionOrigin();
        co_await ShareService::current().share(std::move(files), std::move(text), anchor);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!failure.isNull())
        if (LoadingOverlay *overlay = LoadingOverlay::find())
            overlay->showError(L()->commonShareFailed(failure));
}

// Falls back to the clock's present time while the controller has no valid display date.
QDateTime ShareLessonTablePage::shownWeek() const
{
    const QDateTime shown = m_controller->displayDate();
    return shown.isValid() ? shown : m_clock.now();
}

// Needs no page check of its own before shownWeek: composePoster returns nothing once the page is
// gone, so a poster in hand means the page was there when it finished.
QCoro::Task<void> ShareLessonTablePage::saveImage()
{
    std::optional<QByteArray> poster = co_await composePoster();
    if (!poster)
        co_return;
    QString name = ScheduleExcelExport::weekName(SharePreview::weekStart(shownWeek()).date());
    co_await RepaintBoundaryUtils::saveImage(std::move(*poster), std::move(name));
}

QCoro::Task<void> ShareLessonTablePage::printImage()
{
    std::optional<QByteArray> poster = co_await composePoster();
    if (!poster)
        co_return;
    co_await PrintUtils::printLessonTableImage(std::move(*poster));
}

// The workbook does not depend on the preview's look or on the marks; it is built from the cache
// for the whole week or month around the displayed date, even when the preview shows a single day.
QCoro::Task<void> ShareLessonTablePage::exportExcel()
{
    QPointer<ShareLessonTablePage> self(this);
    const std::optional<ShareSheets::ExcelRange> range = co_await ShareSheets::chooseRange(this);
    if (!range || !self)
        co_return;
    QDateTime anchor = m_controller->displayDate();
    if (!anchor.isValid())
        anchor = m_clock.now();
    QString title = L()->shareMyScheduleTitle();
    if (*range == ShareSheets::ExcelRange::week) {
        QDateTime start = SharePreview::weekStart(anchor);
        // One millisecond is taken off so that the end falls on the last day of the range. From 3
        // March 00:00, seven days on is 10 March 00:00, and the end becomes 9 March 23:59:59.999.
        // lessonsIn uses just the dates, so without this step it would also ask for 10 March.
        QList<NewLessonEntity> lessons = lessonsIn(start, start.addDays(7).addMSecs(-1));
        co_await ScheduleExcelExport::shareWeekGrid(std::move(lessons), std::move(title), std::move(start));
    } else {
        QDateTime start = SharePreview::monthStart(anchor);
        // Adding a calendar month follows the month's real length: from 1 April 00:00 the end is
        // 30 April 23:59:59.999. The lessons are collected before start is moved into the export
        // call.
        QList<NewLessonEntity> lessons = lessonsIn(start, start.addMonths(1).addMSecs(-1));
        co_await ScheduleExcelExport::shareMonthGrid(std::move(lessons), std::move(start), std::move(title));
    }
}

// Just the dates of start and end count, both of them passed to the cache, so a time of day does
// not narrow the range. Without a cache the list is empty, which looks the same as a range with no
// lessons.
QList<NewLessonEntity> ShareLessonTablePage::lessonsIn(const QDateTime &start, const QDateTime &end) const
{
    QList<NewLessonEntity> lessons;
    const NewLessonDateSource *cache = NewLessonDateSource::to();
    if (!cache)
        return lessons;
    for (const Appointment &appointment : cache->visibleAppointments(start.date(), end.date()))
        lessons << NewLessonDateSource::convertAppointmentToObject(appointment);
    return lessons;
}

// The step applies to posters of every page until it is replaced; an empty function removes it. It
// runs inside composePoster's try block, after the pictures are read, so a standard exception from
// it takes the ordinary failure path.
void ShareLessonTablePage::setPosterStepForTesting(std::function<void()> step)
{
    shareLessonTablePosterStep() = std::move(step);
}
#include "moc_share_lesson_table_page.cpp"
