/*
 * Shows the student hours list as an app bar above a load state layout, which wraps a scrolling
 * hint and one card of rows. The page keeps no data of its own: the logic loads it and emits
 * changed(), and rebuild() then passes the state and a description of the rows to the
 * LazyRowColumn, which obtains widgets through makeRow(). Even row positions are students and odd
 * ones dividers, so student n sits at row 2n. rebuild(), makeRow() and the click handler all rely
 * on that mapping.
 */
#include "ui/statistics/lesson_hour_list_page_widget.h"

#include "core/l10n/app_localizations.h"
#include "ui/statistics/lesson_hour_list_page_logic.h"
#include "ui/statistics/statistics_glyphs.h"
#include "ui/statistics/statistics_list_card.h"
#include "ui/statistics/statistics_page_registration.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/avatar_view.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/glyph_view.h"
#include "ui/widgets/lazy_row_column.h"
#include "ui/widgets/load_state_layout.h"
#include "ui/widgets/scroll_column.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// Sets both the avatar's size and where the divider starts.
constexpr int lessonHourListAvatar = 36;
// The rows alternate: a student, then a divider before the next one.
constexpr int lessonHourListStudentKind = 0;
// Also the kind under which the constructor registers the divider's height guess.
constexpr int lessonHourListDividerKind = 1;

// Built without a parent; the constructor hands it to the LoadStateLayout.
QWidget *lessonHourListEmptyView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("lessonHourListEmpty"));
    auto *column = new QVBoxLayout(view);
    // Stretches of 2 above and 3 below put the content slightly above the middle: 250 spare pixels
    // split into 100 and 150.
    column->addStretch(2);
    auto *icon = new GlyphView(StatisticsGlyphs::painter(StatisticsGlyphs::Shape::pie),
                               AppThemeColors::current().textMute, 48, view);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto *text = StatisticsListCard::label(L()->statNoConsumptionData(), TextRole::bodySmall, TextTone::mute,
                                           QStringLiteral("lessonHourListEmptyText"));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    column->addStretch(3);
    return view;
}

// A row of the one card: only the hover, press and focus looks of its own.
class LessonHourListRow : public TapArea {
public:
    LessonHourListRow() { setCursor(Qt::PointingHandCursor); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintInteraction(p, QRectF(rect()), 8, AppThemeColors::of(window()).textPrimary);
    }
};

// A thin divider that starts after the avatar column; painted, since a style sheet of its own
// costs each of them a parse as rows scroll in.
class LessonHourListDivider : public QWidget {
public:
    LessonHourListDivider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // Starts at 14 + 36 + 12 = 62 pixels: the row's left margin, the avatar and the spacing. A
        // change to the margins or spacing in lessonHourListRow() has to be repeated here.
        p.fillRect(rect().adjusted(14 + lessonHourListAvatar + 12, 0, 0, 0), AppThemeColors::of(this).border);
    }
};

// Builds the look of one student's row and leaves the click to makeRow(), which knows the page.
TapArea *lessonHourListRow(const StatisticsResponseV2MemberStatistics &row)
{
    auto *item = new LessonHourListRow;
    item->setObjectName(QStringLiteral("lessonHourListRow"));
    // Lets the row take focus by Tab as well as by click.
    item->setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QHBoxLayout(item);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(12);
    auto *avatar = new AvatarView(lessonHourListAvatar, item);
    avatar->setObjectName(QStringLiteral("lessonHourListAvatar"));
    // parseColor() falls back to grey, so a row without a usable colour still gets a filled
    // avatar.
    avatar->setLook({.fill = LessonHourListPageLogic::parseColor(row.color), .shadow = false});
    avatar->setSource(QString(), AvatarView::initialOf(row.name));
    layout->addWidget(avatar);
    auto *name = new ElidedLabel(row.name, item);
    name->setObjectName(QStringLiteral("lessonHourListName"));
    AppTypography::setRole(name, TextRole::bodyMedium, TextTone::primary);
    // The name takes the spare width, which lines the hours up at the right edge.
    layout->addWidget(name, 1);
    // The hours are already text in this bean and are shown unchanged.
    auto *num = StatisticsListCard::label(row.num, TextRole::bodyBold, TextTone::primary,
                                          QStringLiteral("lessonHourListNum"), item);
    layout->addWidget(num);
    // The layout's spacing separates the unit from the number, so blanks within the translated
    // suffix are removed.
    layout->addWidget(StatisticsListCard::label(L()->commonLessonHourUnitSuffix().trimmed(), TextRole::small, TextTone::mute,
                                                {}, item));
    // Has to run after the last child is added, since it only reaches the widgets that exist now.
    // It makes the row the single target for hover and clicks.
    for (QWidget *child : item->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    return item;
}
} // namespace

LessonHourListPageWidget::LessonHourListPageWidget(const QVariant &arguments, QWidget *parent)
    : Page(parent)
    , m_logic(std::make_shared<LessonHourListPageLogic>())
{
    setObjectName(QStringLiteral("lessonHourListPage"));
    AppTheme::setLook(this, Look::page);
    statisticsRegisterWhileOpen(this, m_logic);

    auto *bar = new AppBar(L()->statStudentConsumption(), this);
    connect(bar, &AppBar::backRequested, this, [this] { close(); });

    auto *scroll = ScrollColumn::area();
    auto *host = new QWidget;
    scroll->setWidget(host);
    QVBoxLayout *column = ScrollColumn::column(host, 720, QMargins(16, 12, 16, 24), 8);
    auto *hint = StatisticsListCard::label(L()->statHourlyBillingRankHint(), TextRole::small, TextTone::mute,
                                           QStringLiteral("lessonHourListHint"));
    hint->setWordWrap(true);
    column->addWidget(hint);
    auto *card = new StatisticsListCard(false);
    card->setObjectName(QStringLiteral("lessonHourListCard"));
    auto *rows = new QVBoxLayout(card);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(0);
    m_rows = new LazyRowColumn(scroll, card);
    m_rows->setObjectName(QStringLiteral("lessonHourListRows"));
    // Matches the fixed height of LessonHourListDivider; change the two together.
    m_rows->setGuess(lessonHourListDividerKind, 1);
    rows->addWidget(m_rows);
    column->addWidget(card);
    column->addStretch(1);
    m_body = new LoadStateLayout(scroll, lessonHourListEmptyView(), this);
    m_body->setRetryable(true);
    // A retry is an ordinary load, so it also outdates any request still pending.
    connect(m_body, &LoadStateLayout::retryRequested, this, [this] { m_logic->loadData(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_body, 1);

    // Connected before onInit(), which starts the load, so that no change is missed. The body and
    // the rows must exist by then, because rebuild() uses both.
    connect(m_logic.get(), &LessonHourListPageLogic::changed, this, &LessonHourListPageWidget::rebuild);
    m_body->setState(LoadState::State_Loading);
    m_logic->onInit(arguments.toMap());
}

void LessonHourListPageWidget::rebuild()
{
    m_body->setState(m_logic->loadState());
    const int students = int(m_logic->rows().size());
    // A refresh keeps the rows that show the same, wherever they move.
    m_rows->setRows({.count = students > 0 ? 2 * students - 1 : 0,
                     .kind = [](int row) { return row % 2 == 0 ? lessonHourListStudentKind : lessonHourListDividerKind; },
                     .make = [this](int row) { return makeRow(row); },
                     .key = [this](int row) {
                         // Dividers are keyed by position. Students are keyed by every field the
                         // row shows, so a changed name, number or colour yields a new key. The
                         // 0x1f separator keeps neighbouring fields apart, so "ab" with "c"
                         // differs from "a" with "bc", and a student's key cannot equal a
                         // divider's.
                         if (row % 2 == 1)
                             return QStringLiteral("-%1").arg(row);
                         const StatisticsResponseV2MemberStatistics &shown = m_logic->rows().at(row / 2);
                         return QStringList{shown.memberId, shown.name, shown.num, shown.color}.join(QChar(0x1f));
                     }});
}

// Reads the logic's current rows, so the position must come from the latest setRows() call.
QWidget *LessonHourListPageWidget::makeRow(int row)
{
    if (row % 2 == 1)
        return new LessonHourListDivider;
    TapArea *item = lessonHourListRow(m_logic->rows().at(row / 2));
    // A refresh can move a kept row, so its position is looked up at the time of the click instead
    // of being captured. Row 4 then opens student 2, and a row no longer in the list is ignored.
    connect(item, &TapArea::clicked, this, [this, item] {
        if (const int at = m_rows->rowOf(item); at >= 0)
            m_logic->onItemClick(at / 2);
    });
    return item;
}

#include "moc_lesson_hour_list_page_widget.cpp"
