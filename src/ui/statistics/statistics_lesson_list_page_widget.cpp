/*
 * Shows lessons grouped by day, with the header of the day at the top of the view pinned over the
 * list. Each changed signal runs rebuild(), which flattens the controller's lessons into
 * m_rowContent: a negative entry stands for a day header, any other for a lesson index. The row
 * column asks back through callbacks that read this list, and makeRow() turns an entry into a
 * widget. updatePinnedHeader() works from m_groups, whose row numbers point into the same list, so
 * the two lists must be refilled together.
 */
#include "ui/statistics/statistics_lesson_list_page_widget.h"

#include "core/app/clock.h"
#include "core/l10n/app_localizations.h"
#include "core/util/billing_text_formatter.h"
#include "core/util/icu_date_format.h"
#include "ui/statistics/lesson_list_date_header.h"
#include "ui/statistics/lesson_list_page_logic.h"
#include "ui/statistics/statistics_badge.h"
#include "ui/statistics/statistics_glyphs.h"
#include "ui/statistics/statistics_list_card.h"
#include "ui/statistics/statistics_page_registration.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/glyph_view.h"
#include "ui/widgets/lazy_row_column.h"
#include "ui/widgets/load_state_layout.h"
#include "ui/widgets/scroll_column.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int lessonListHeaderKind = 0;
constexpr int lessonListCardKind = 1;
constexpr QRgb lessonListOddGroup = 0xFF8135C5;
constexpr QRgb lessonListGlowTop = 0xFFD4E3FF;
constexpr QRgb lessonListGlowBottom = 0xFFF0DBFF;

// States other than 1, 2 and 3 share the amber of the default branch, so an unknown value still
// gets a visible badge.
QColor lessonListStateColor(int states)
{
    switch (states) {
    case 1:
        return QColor::fromRgba(0xFF2E7D32);
    case 3:
        return QColor::fromRgba(0xFFEF6C00);
    case 2:
        return QColor::fromRgba(0xFF64748B);
    default:
        return QColor::fromRgba(0xFFF59E0B);
    }
}

// The list's ground: two blurred colour glows behind the cards, taking no input.
class LessonListGlowHost : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto glow = [&p](const QPointF &centre, qreal radius, QRgb rgb) {
            QRadialGradient gradient(centre, radius);
            QColor colour = QColor::fromRgba(rgb);
            // The ground's lightness, on a scale of 0 to 255, decides the strength: below 128 the
            // glow is much fainter.
            colour.setAlphaF(AppThemeColors::current().bg.lightness() < 128 ? 0.12 : 0.55);
            gradient.setColorAt(0, colour);
            // The rim has the same colour with no alpha, so the glow fades out without an edge.
            colour.setAlpha(0);
            gradient.setColorAt(1, colour);
            p.setPen(Qt::NoPen);
            p.setBrush(gradient);
            p.drawEllipse(centre, radius, radius);
        };
        // The host is the scrolled widget, so the glows move with the list. On a host 400 wide and
        // 2000 high the centres are (40, 60) and (360, 1920).
        glow(QPointF(width() * 0.1, 60), 220, lessonListGlowTop);
        glow(QPointF(width() * 0.9, height() - 80), 240, lessonListGlowBottom);
    }
};

QString lessonListCardTime(const NewLessonEntity &lesson)
{
    const QString locale = L()->localeName();
    return IcuDateFormat::formatSkeleton(lesson.startTime, QStringLiteral("Hm"), locale) + QStringLiteral(" ~ ")
        + IcuDateFormat::formatSkeleton(lesson.endTime, QStringLiteral("Hm"), locale);
}

QWidget *lessonListInfoRow(StatisticsGlyphs::Shape shape, const QColor &ink, const QString &text, TextRole role,
                           TextTone tone, const QString &name)
{
    // Made without a parent; the row gets one when its layout joins the card's.
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new GlyphView(StatisticsGlyphs::painter(shape), ink, 14, row));
    auto *label = new ElidedLabel(text, row);
    label->setObjectName(name);
    AppTypography::setRole(label, role, tone);
    layout->addWidget(label, 1);
    return row;
}

StatisticsListCard *lessonListCard(const LessonListPageLogic &logic, const NewLessonEntity &lesson,
                                   const QWidget *themed)
{
    // The new card has no parent yet, so the colours are read from themed, for which makeRow()
    // passes the page.
    const AppThemeColors &c = AppThemeColors::of(themed);
    auto *card = new StatisticsListCard(true);
    card->setObjectName(QStringLiteral("lessonListCard"));
    card->setFocusPolicy(Qt::StrongFocus);
    card->setAccent(lesson.color, 4);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(18, 12, 14, 12);
    column->setSpacing(6);
    auto *top = new QHBoxLayout;
    // A missing title and one of nothing but spaces both end up empty here and show the
    // unnamed-course text.
    const QString title = lesson.title ? lesson.title->trimmed() : QString();
    auto *titleLabel = new ElidedLabel(title.isEmpty() ? L()->statUnnamedCourse() : title, card);
    titleLabel->setObjectName(QStringLiteral("lessonListTitle"));
    AppTypography::setRole(titleLabel, TextRole::bodyStrong, TextTone::primary);
    top->addWidget(titleLabel, 1);
    const QColor state = lessonListStateColor(lesson.states);
    QColor tint = state;
    // The fill is the ink itself at 13% alpha, so a new state colour needs no second value.
    tint.setAlphaF(0.13);
    auto *badge = new StatisticsBadge(lesson.getStateStr(), {state, tint, 9, {8, 2, 8, 2}}, card);
    badge->setObjectName(QStringLiteral("lessonListState"));
    top->addWidget(badge);
    column->addLayout(top);
    column->addWidget(lessonListInfoRow(StatisticsGlyphs::Shape::clock, c.textSub, lessonListCardTime(lesson),
                                        TextRole::caption, TextTone::sub, QStringLiteral("lessonListTime")));
    auto *bottom = new QHBoxLayout;
    // has_value() tells a lesson without a member list from one whose list is empty.
    const QString attendance = BillingTextFormatter::formatLessonAttendanceText(
        lesson.getMemberIds().has_value(), lesson.states == 1, logic.getMemberData(lesson), lesson.lessonHour);
    bottom->addWidget(lessonListInfoRow(StatisticsGlyphs::Shape::people, c.textMute, attendance, TextRole::small,
                                        TextTone::mute, QStringLiteral("lessonListAttendance")),
                      1);
    bottom->addWidget(StatisticsListCard::label(QStringLiteral("›"), TextRole::bodyLarge, TextTone::mute, {}, card));
    column->addLayout(bottom);
    // Must come after the last addLayout(): the widgets in the bottom row become the card's
    // children only then. The search also goes down into the info rows, so presses on their glyphs
    // and texts land on the card.
    for (QWidget *child : card->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    return card;
}

// Hands the text label back through the reference, still empty; rebuild() gives it the words for
// the lesson type.
QWidget *lessonListEmptyView(QLabel *&text)
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("lessonListEmpty"));
    auto *column = new QVBoxLayout(view);
    // With 2 parts of stretch above and 3 below, the content sits a little over the middle: of 500
    // spare pixels, 200 go above.
    column->addStretch(2);
    auto *faded = new QWidget(view);
    auto *fadedColumn = new QVBoxLayout(faded);
    auto *icon = StatisticsListCard::label(QStringLiteral("📜"), TextRole::display, TextTone::mute);
    icon->setFixedSize(88, 88);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("QLabel { background: #E1E2E9; border-radius: 44px; }"));
    fadedColumn->addWidget(icon, 0, Qt::AlignHCenter);
    // The effect is set on the wrapper, so it fades the icon together with its disc and leaves the
    // text below at full strength.
    auto *opacity = new QGraphicsOpacityEffect(faded);
    opacity->setOpacity(0.4);
    faded->setGraphicsEffect(opacity);
    column->addWidget(faded, 0, Qt::AlignHCenter);
    text = StatisticsListCard::label(QString(), TextRole::bodySmall, TextTone::sub, QStringLiteral("lessonListEmptyText"));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    column->addStretch(3);
    return view;
}
} // namespace

StatisticsLessonListPageWidget::StatisticsLessonListPageWidget(const QVariant &arguments, const Clock &clock,
                                                               QWidget *parent)
    : Page(parent)
    , m_logic(std::make_shared<LessonListPageLogic>(clock))
{
    setObjectName(QStringLiteral("statisticsLessonListPage"));
    AppTheme::setLook(this, Look::page);
    statisticsRegisterWhileOpen(this, m_logic);
    const auto l = L();
    const QVariantMap map = arguments.toMap();

    m_bar = new AppBar(QString(), this);
    connect(m_bar, &AppBar::backRequested, this, [this] { close(); });
    // A missing lessonType counts as 3, the one type with an export button. For other types
    // m_export stays null, so callers of exportButton() must check it.
    if (map.value(QStringLiteral("lessonType"), 3).toInt() == 3) {
        m_export = new QPushButton(QStringLiteral("⇪"), m_bar);
        m_export->setObjectName(QStringLiteral("lessonListExport"));
        m_export->setToolTip(l->statExportExcelTooltip());
        m_export->setAccessibleName(l->statExportExcelTooltip());
        AppTheme::setLook(m_export, Look::textButton);
        m_bar->addAction(m_export);
        connect(m_export, &QPushButton::clicked, this, [this] { m_logic->exportAllLessons(); });
    }

    m_scroll = ScrollColumn::area();
    auto *host = new LessonListGlowHost;
    m_scroll->setWidget(host);
    QVBoxLayout *sections = ScrollColumn::column(host, 720, QMargins(16, 0, 16, 16), 0);
    m_rows = new LazyRowColumn(m_scroll);
    m_rows->setObjectName(QStringLiteral("lessonListRows"));
    m_rows->setGuess(lessonListHeaderKind, LessonListDateHeader::headerHeight);
    m_rows->setGapAfter(lessonListCardKind, 10);
    sections->addWidget(m_rows);
    sections->addSpacing(26);
    sections->addStretch(1);
    // A child of the viewport, not of the scrolled host, so it stays in place while the list moves
    // beneath it.
    m_pinned = new LessonListDateHeader(m_scroll->viewport());
    m_pinned->setObjectName(QStringLiteral("lessonListPinnedHeader"));
    m_pinned->hide();
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &StatisticsLessonListPageWidget::updatePinnedHeader);
    // The sections have their places only once laid out.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &StatisticsLessonListPageWidget::updatePinnedHeader);
    // This call also fills m_emptyText, which rebuild() uses without a check.
    m_body = new LoadStateLayout(m_scroll, lessonListEmptyView(m_emptyText), this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_body, 1);

    // Connected before onInit(), so that a change signalled during it is not missed. By now every
    // widget that rebuild() touches exists.
    connect(m_logic.get(), &LessonListPageLogic::changed, this, &StatisticsLessonListPageWidget::rebuild);
    m_logic->onInit(map);
    // The spinner until the lessons are in.
    m_body->setState(m_logic->loadState());
}

void StatisticsLessonListPageWidget::rebuild()
{
    const LessonListPageLogic &logic = *m_logic;
    m_bar->setTitle(logic.pageTitle());
    m_emptyText->setText(LessonListPageLogic::emptyTextFor(logic.lessonType()));
    m_body->setState(logic.loadState());
    m_groups.clear();
    m_rowContent.clear();
    const int count = logic.lessonCount();
    const AppThemeColors &c = AppThemeColors::of(this);
    int index = 0;
    // Only neighbouring lessons of the same day are joined, so the lessons must come sorted by
    // day; a day that returned later would get a second header. Two lessons on one day and one on
    // the next give the entries -1, 0, 1, -2, 2, with the groups at rows 0 and 3.
    while (index < count) {
        const QDate day = logic.dayOf(index);
        int end = index;
        while (end < count && logic.dayOf(end) == day)
            ++end;
        const QColor color = m_groups.size() % 2 == 0 ? c.primaryInk : QColor::fromRgba(lessonListOddGroup);
        m_rowContent.append(-1 - int(m_groups.size()));
        m_groups.append({int(m_rowContent.size()) - 1, day, end - index, color});
        for (; index < end; ++index)
            m_rowContent.append(index);
    }
    // The callbacks read m_rowContent and m_groups when called, not a copy, so both lists are
    // complete before the rows are set.
    m_rows->setRows({.count = int(m_rowContent.size()),
                     .kind = [this](int row) { return m_rowContent.at(row) < 0 ? lessonListHeaderKind : lessonListCardKind; },
                     .make = [this](int row) { return makeRow(row); },
                     // A refresh keeps the cards and headers that read the same.
                     .key =
                         [this](int row) -> QString {
                             const int content = m_rowContent.at(row);
                             if (content >= 0)
                                 return m_logic->cardKey(content);
                             // Undoes the encoding: -2 gives -1 - (-2) = group 1. The colour
                             // belongs in the key because a day added above flips the alternation
                             // for the days after it, and their headers must then be remade.
                             const Group &group = m_groups.at(-1 - content);
                             return group.day.toString(Qt::ISODate) + u' ' + QString::number(group.count) + u' '
                                    + group.color.name();
                         }});
    // Waits for the event loop, so the rows can be laid out before their places are read. With the
    // page as receiver, the call is dropped if the page is gone by then.
    QTimer::singleShot(0, this, &StatisticsLessonListPageWidget::updatePinnedHeader);
}

QWidget *StatisticsLessonListPageWidget::makeRow(int row)
{
    const int content = m_rowContent.at(row);
    if (content < 0) {
        const Group &group = m_groups.at(-1 - content);
        auto *header = new LessonListDateHeader;
        header->setGroup(group.day, group.count, group.color);
        return header;
    }
    StatisticsListCard *card = lessonListCard(*m_logic, m_logic->lessonAt(content), this);
    // Kept across refreshes, a card asks for the lesson at its row now.
    connect(card, &TapArea::clicked, this, [this, card] {
        // Hides the row that makeRow() was given, which may be stale: after a new day with one
        // lesson is added above, a card made for row 3 sits at row 5.
        const int row = m_rows->rowOf(card);
        if (row >= 0)
            m_logic->onItemClick(m_rowContent.at(row));
    });
    return card;
}

void StatisticsLessonListPageWidget::updatePinnedHeader()
{
    const int top = m_scroll->verticalScrollBar()->value();
    // rowTop() counts from the top of the row column, so the column's place in the scrolled widget
    // is added to make it comparable with the scroll value.
    const QPoint origin = m_rows->mapTo(m_scroll->widget(), QPoint(0, 0));
    const Group *current = nullptr;
    // Groups are in row order, so the last header at or above the top wins and the search stops at
    // the first one below. With headers at 0, 300 and 700 and a scroll value of 450, the second is
    // chosen.
    for (const Group &group : std::as_const(m_groups)) {
        if (origin.y() + m_rows->rowTop(group.row) <= top)
            current = &group;
        else
            break;
    }
    // Nothing is pinned for an empty list, while the first header is still below the top, or
    // before the column has a width.
    if (!current || m_rows->width() <= 0) {
        m_pinned->hide();
        return;
    }
    const int at = origin.y() + m_rows->rowTop(current->row);
    m_pinned->setGroup(current->day, current->count, current->color);
    // False when the real header lies exactly at the top, true once it has scrolled past: 300
    // against a scroll value of 450.
    m_pinned->setCoversContent(at < top);
    m_pinned->setGeometry(origin.x(), 0, m_rows->width(), LessonListDateHeader::headerHeight + 6);
    m_pinned->show();
    // The scrolled host is a sibling inside the viewport and would otherwise be able to cover the
    // header.
    m_pinned->raise();
}

void StatisticsLessonListPageWidget::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    // A new width can move the rows, so their places are read after the pending layout, not during
    // the resize.
    QTimer::singleShot(0, this, &StatisticsLessonListPageWidget::updatePinnedHeader);
}

#include "moc_statistics_lesson_list_page_widget.cpp"
