/*
 * Shows one day's lessons in a modal sheet and acts on what the user picks. The constructor builds
 * a title with the lesson count and below it either the rows or, for an empty list, a hint with an
 * add button. The panel itself only emits signals; show() turns them into the sheet's result, an
 * int for a lesson and a string for adding, and navigates once that result has arrived.
 */
#include "ui/lesson_table/month_full_screen_list_widget.h"

#include "core/app/route_navigator.h"
#include "core/app/service_locator.h"
#include "core/l10n/app_localizations.h"
#include "core/util/date_time_util.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/lesson_table/lesson_item_widget.h"
#include "ui/lesson_table/lesson_table_logic.h"
#include "ui/widgets/sheet_parts.h"
#include "ui/lesson_table/timetable_glyph.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int screenListWidgetSheetWidth = 480;

// The hourglass of the empty day, as a widget.
class HourglassIcon : public QWidget {
public:
    explicit HourglassIcon(QWidget *parent) : QWidget(parent) { setFixedSize(50, 50); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The colour is looked up on every paint, so a repaint after a theme change picks up the
        // new one.
        TimetableGlyph::paint(painter, QRectF(rect()), TimetableGlyph::Shape::hourglass,
                              AppThemeColors::of(this).textMute, 1.6);
    }
};
} // namespace

// halfScreen is a height in pixels. It is stored before the body runs because emptyState() and
// lessonList() both use it as their minimum height, which keeps the sheet about equally tall with
// and without lessons.
MonthFullScreenListWidget::MonthFullScreenListWidget(const QList<Appointment> &lessons,
                                                     const QDateTime &date, int halfScreen, QWidget *parent)
    : QWidget(parent)
    , m_halfScreen(halfScreen)
{
    setObjectName(QStringLiteral("monthFullScreenList"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(SheetParts::handle(this), 0, Qt::AlignHCenter);

    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(16, 8, 16, 8);
    auto *title = new QLabel(L()->monthLessonListTitle(DateTimeUtil::formatLocaleDateWithWeekday(date),
                                                      int(lessons.size())), this);
    title->setObjectName(QStringLiteral("monthLessonListTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    AppTypography::setRole(title, TextRole::bodyMedium);
    // Equal spacing on both sides keeps the title centred; with the row margins it stays 16 + 20 =
    // 36 pixels away from each edge.
    titleRow->addSpacing(20);
    titleRow->addWidget(title, 1);
    titleRow->addSpacing(20);
    layout->addLayout(titleRow);
    layout->addWidget(lessons.isEmpty() ? emptyState() : lessonList(lessons), 1);
}

QWidget *MonthFullScreenListWidget::emptyState()
{
    auto *area = new QWidget(this);
    area->setMinimumHeight(m_halfScreen);
    auto *layout = new QVBoxLayout(area);
    layout->setSpacing(12);
    layout->addStretch(1);
    layout->addWidget(new HourglassIcon(area), 0, Qt::AlignHCenter);
    auto *text = new QLabel(L()->monthNoLessons(), area);
    text->setObjectName(QStringLiteral("monthNoLessons"));
    AppTypography::setRole(text, TextRole::wheel, TextTone::mute);
    layout->addWidget(text, 0, Qt::AlignHCenter);
    auto *add = new QPushButton(L()->lessonAddPageTitle(), area);
    add->setObjectName(QStringLiteral("monthAddLesson"));
    AppTheme::setLook(add, Look::primaryButton);
    add->setCursor(Qt::PointingHandCursor);
    connect(add, &QPushButton::clicked, this, &MonthFullScreenListWidget::addRequested);
    layout->addWidget(add, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return area;
}

// Rows follow the order of the list, and lessonChosen carries the position in it. show() looks the
// lesson up by that index, so the rows must not be sorted or filtered here alone.
QWidget *MonthFullScreenListWidget::lessonList(const QList<Appointment> &lessons)
{
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The sheet's own surface shows through, rounded corners included.
    scroll->viewport()->setAutoFillBackground(false);
    auto *rows = new QWidget(scroll);
    rows->setObjectName(QStringLiteral("monthLessonRows"));
    rows->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(rows);
    layout->setContentsMargins(0, 0, 0, 20);
    layout->setSpacing(0);
    const QColor divider = AppThemeColors::of(this).borderSoft;
    for (qsizetype i = 0; i < lessons.size(); ++i) {
        // A line goes before every row but the first, so three lessons get two lines and a single
        // lesson none.
        if (i > 0) {
            auto *line = new QFrame(rows);
            line->setFixedHeight(1);
            // The line is a frame one pixel high filled with its palette's window colour; without
            // auto-fill that colour would not be painted.
            line->setAutoFillBackground(true);
            QPalette palette = line->palette();
            palette.setColor(QPalette::Window, divider);
            line->setPalette(palette);
            layout->addSpacing(10);
            layout->addWidget(line);
        }
        auto *row = new LessonItemWidget(lessons.at(i), rows);
        // i is captured by value, so each row keeps its own index after the loop has moved on.
        connect(row, &LessonItemWidget::clicked, this, [this, i] { Q_EMIT lessonChosen(int(i)); });
        layout->addWidget(row);
    }
    // Takes up the spare height, so a few rows stay at the top instead of spreading out.
    layout->addStretch(1);
    scroll->setWidget(rows);
    scroll->setMinimumHeight(m_halfScreen);
    return scroll;
}

QSize MonthFullScreenListWidget::sizeHint() const
{
    // The 60 pixels leave room for the handle and title above the half-screen body. In a window
    // 800 high m_halfScreen is 400, so the hint is at least 460; a layout asking for 620 gets 620.
    return QSize(screenListWidgetSheetWidth, qMax(layout()->sizeHint().height(), m_halfScreen + 60));
}

void MonthFullScreenListWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 16, 16);
    painter.fillPath(path, AppThemeColors::of(this).surface);
}

// The list and date are taken by value, so they live in the coroutine's frame and remain valid
// after the waits. context is a plain pointer and is used only before the first one.
QCoro::Task<void> MonthFullScreenListWidget::show(QWidget *context, QList<Appointment> lessons, QDateTime date)
{
    if (!context)
        co_return;
    auto *panel = new MonthFullScreenListWidget(lessons, date, context->window()->height() / 2);
    auto *sheet = new ModalSheet(context, panel);
    connect(panel, &MonthFullScreenListWidget::lessonChosen, sheet, [sheet](int index) { sheet->finish(index); });
    connect(panel, &MonthFullScreenListWidget::addRequested, sheet,
            [sheet] { sheet->finish(QStringLiteral("add")); });
    const std::optional<QVariant> choice = co_await sheet->result();
    // No value means the sheet ended without a choice, so nothing is opened.
    if (!choice)
        co_return;
    // The type has to be checked before the conversion: toInt() on "add" gives 0, which would open
    // the first lesson.
    if (choice->typeId() == QMetaType::QString) {
        if (LessonTableLogic *logic = LessonTableLogic::to())
            logic->openAddLessonPage(date);
        co_return;
    }
    const int index = choice->toInt();
    // Keeps at() within its precondition, whatever number the sheet returned.
    if (index < 0 || index >= lessons.size())
        co_return;
    if (auto *navigator = locate<RouteNavigator>()) {
        const Appointment &lesson = lessons.at(index);
        QVariantMap arguments{{QStringLiteral("lessonId"), lesson.id},
                              {QStringLiteral("selectedDateTime"), lesson.start}};
        QString route = LessonTableLogic::lessonDetailRoute;
        co_await navigator->push(std::move(route), std::move(arguments));
    }
}
#include "moc_month_full_screen_list_widget.cpp"
