/*
 * Shows a student's lesson records under an app bar with an export button and a row of three
 * figures. User actions go to the logic object, whose changed() signal leads back to refresh(),
 * which sets every changing part of the screen again from the logic's getters. The logic is
 * registered with the service locator while the page is open and is released on closing or, at the
 * latest, on destruction. The constructor builds all widgets and connects the signals before
 * onInit() starts the first load.
 */
#include "ui/member_lesson_record/member_lesson_record_page.h"

#include "core/app/service_locator.h"
#include "core/l10n/app_localizations.h"
#include "ui/member_lesson_record/member_lesson_record_card.h"
#include "ui/member_lesson_record/member_lesson_record_logic.h"
#include "ui/member_lesson_record/student_lesson_glyphs.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/bar_surface.h"
#include "ui/widgets/glyph_view.h"
#include "ui/widgets/load_state_layout.h"
#include "ui/widgets/refresh_list.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace {
QWidget *recordPageEmptyView()
{
    const AppThemeColors &c = AppThemeColors::current();
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("memberLessonRecordEmpty"));
    auto *layout = new QVBoxLayout(view);
    // The stretches of 2 above and 3 below place the glyph and text a little above the middle.
    layout->addStretch(2);
    layout->addWidget(new GlyphView(StudentLessonGlyph::calendarMark(false), c.textMute, 64, view), 0,
                      Qt::AlignHCenter);
    auto *text = new QLabel(L()->recNoLessonRecord(), view);
    text->setObjectName(QStringLiteral("memberLessonRecordEmptyText"));
    AppTypography::setRole(text, TextRole::bodySmall, TextTone::mute);
    text->setAlignment(Qt::AlignCenter);
    layout->addSpacing(8);
    layout->addWidget(text);
    layout->addStretch(3);
    return view;
}

// A record's card is kept while the same record, unchanged, stands at its place.
QString recordPageKey(const LessonRecordEntity &record)
{
    // The whole record as compact JSON serves as the key, since a card cannot update itself: if a
    // written field such as the title changes, the key changes and a new card is made.
    return QString::fromUtf8(QJsonDocument(record.toJson()).toJson(QJsonDocument::Compact));
}

// A small label over a large figure in the given tone.
QLabel *recordSummaryTile(QHBoxLayout *row, const QString &label, TextTone tone, const QString &name)
{
    auto *tile = new QWidget;
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(0, 10, 0, 10);
    column->setSpacing(2);
    auto *caption = new QLabel(label, tile);
    AppTypography::setRole(caption, TextRole::small, TextTone::sub);
    caption->setAlignment(Qt::AlignCenter);
    // Returned to the caller so that refresh() can set the number; it reads "0" until then.
    auto *figure = new QLabel(QStringLiteral("0"), tile);
    figure->setObjectName(name);
    AppTypography::setRole(figure, TextRole::figureHeavy, tone);
    figure->setAlignment(Qt::AlignCenter);
    column->addWidget(caption);
    column->addWidget(figure);
    // Each tile gets the same stretch, so the tiles share the width of the row evenly.
    row->addWidget(tile, 1);
    return figure;
}
} // namespace

MemberLessonRecordPage::MemberLessonRecordPage(const QVariantMap &arguments, QWidget *parent)
    : Page(parent)
    , m_logic(std::make_shared<MemberLessonRecordLogic>())
{
    setObjectName(QStringLiteral("memberLessonRecordPage"));
    AppTheme::setLook(this, Look::page);
    // The page keeps its own shared pointer, so taking the logic out of the locator does not
    // destroy it while the page still uses it.
    ServiceLocator::instance().put(m_logic);
    const auto texts = L();

    m_bar = new AppBar(arguments.value(QStringLiteral("memberName")).toString(), this);
    connect(m_bar, &AppBar::backRequested, this, [this] { close(); });
    m_list = new RefreshList;
    auto *actions = m_list->createBarActions(m_bar);
    // The cast is unchecked and needs the widget from createBarActions() to carry a QHBoxLayout;
    // another kind of layout there would be undefined behaviour.
    auto *actionRow = static_cast<QHBoxLayout *>(actions->layout());
    auto *exportButton = new QPushButton(texts->commonExport(), actions);
    exportButton->setObjectName(QStringLiteral("memberLessonRecordExport"));
    AppTheme::setLook(exportButton, Look::textButton);
    exportButton->setIcon(QIcon(LineGlyph::pixmap(StudentLessonGlyph::download(), AppThemeColors::current().primary,
                                                  18, devicePixelRatioF())));
    exportButton->setCursor(Qt::PointingHandCursor);
    connect(exportButton, &QPushButton::clicked, this, [this] { m_logic->onExportTap(); });
    actionRow->addWidget(exportButton);
    m_bar->addAction(actions);
    m_list->installRefreshShortcut(this);

    auto *summary = new BarSurface(this);
    summary->setObjectName(QStringLiteral("memberLessonRecordSummary"));
    auto *summaryRow = new QHBoxLayout(summary);
    summaryRow->setContentsMargins(16, 0, 16, 0);
    m_all = recordSummaryTile(summaryRow, texts->lessonAllLabel(), TextTone::accent, QStringLiteral("summaryAll"));
    m_signed = recordSummaryTile(summaryRow, texts->statSigned(), TextTone::success, QStringLiteral("summarySigned"));
    m_unsigned = recordSummaryTile(summaryRow, texts->statUnsigned(), TextTone::warn, QStringLiteral("summaryUnsigned"));

    m_body = new LoadStateLayout(m_list, recordPageEmptyView(), this);
    m_body->setRetryable(true);
    // A retry does not set m_refreshAsked, unlike a refresh asked for in the list, which is to be
    // answered with a success message.
    connect(m_body, &LoadStateLayout::retryRequested, this, [this] { m_logic->onRefresh(); });
    connect(m_list, &RefreshList::refreshRequested, this, [this] {
        // Set before the call, because the coroutine starts running at once and refreshed() reads
        // the flag.
        m_refreshAsked = true;
        m_logic->onRefresh();
    });
    connect(m_list, &RefreshList::loadMoreRequested, this, [this] { m_logic->onLoading(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(summary);
    layout->addWidget(m_body, 1);

    // Connected before onInit(), since load() emits changed() before it first waits. refresh() can
    // thus run while the constructor is still busy and needs the bar, figures, list and body to
    // exist by then.
    connect(m_logic.get(), &MemberLessonRecordLogic::changed, this, &MemberLessonRecordPage::refresh);
    connect(m_logic.get(), &MemberLessonRecordLogic::refreshed, this, [this] {
        // Reading the flag also clears it, so one request gives one message. The first load and a
        // reload caused by a statistics event do not set it.
        if (std::exchange(m_refreshAsked, false))
            m_list->showRefreshDone(L()->commonRefreshSuccess());
    });
    // The connection is kept so that the destructor can cut it.
    m_onClosed = connect(this, &Page::closed, this, [this] { release(); });
    m_logic->onInit(arguments);
    refresh();
}

MemberLessonRecordPage::~MemberLessonRecordPage()
{
    // Members of this class are gone before the base destructors run, so a closed() signal sent
    // from there would reach release() without a valid m_logic.
    disconnect(m_onClosed);
    release();
}

void MemberLessonRecordPage::release()
{
    // Runs on closing and again on destruction, so both steps must bear repeating: onClose() has
    // nothing left to unregister, and the look-up below no longer finds this logic.
    m_logic->onClose();
    // A page opened later may have registered its own logic under the same type. If page B
    // replaced the entry of page A, closing A must leave B's entry in place.
    if (locate<MemberLessonRecordLogic>() == m_logic.get())
        ServiceLocator::instance().remove<MemberLessonRecordLogic>();
}

void MemberLessonRecordPage::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the page like the back button and is not passed on to the base class.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    Page::keyPressEvent(event);
}

void MemberLessonRecordPage::refresh()
{
    const MemberLessonRecordLogic &logic = *m_logic;
    m_bar->setSubtitle(logic.subtitle());
    // The figures cover the records loaded so far. With 10 records of which 7 have state 1 they
    // read 10, 7 and 3; a record without a state counts as unsigned.
    const int all = int(logic.records().size());
    const int signedIn = logic.signedCount();
    m_all->setText(QString::number(all));
    m_signed->setText(QString::number(signedIn));
    m_unsigned->setText(QString::number(all - signedIn));
    m_list->setRefreshing(logic.isRefreshing());
    m_body->setState(logic.loadState());

    // A card stays while its record, unchanged, is still listed; a tap asks for its row then.
    m_list->setRows({.count = int(logic.records().size()),
                     .kind = {},
                     .make =
                         [this](int row) {
                             // The record is read from the logic when the card is made, not from a
                             // copy taken in refresh(), so the row must still be valid in the
                             // logic's current list.
                             auto *card = new MemberLessonRecordCard(m_logic->records().at(row));
                             connect(card, &TapArea::clicked, this, [this, card] {
                                 // The row is looked up at the time of the tap, because a kept
                                 // card may stand at another row than the one it was made for.
                                 m_logic->onClickItem(m_list->lazyRows()->rowOf(card));
                             });
                             return card;
                         },
                     .key = [this](int row) { return recordPageKey(m_logic->records().at(row)); }});
    m_list->setFooter(logic.more());
}
#include "moc_member_lesson_record_page.cpp"
