/*
 * Shows all tags with their student counts and lets the user create, edit and delete them or open
 * a tag's students. MemberTagManagerLogic holds the tags and counts; its changed signal makes
 * refresh() rebuild the list from scratch, so the rows keep no state of their own. The actions are
 * coroutines that wait for a sheet, dialog or page and then call the logic. The page may be gone
 * by the time such a wait ends, so they check a QPointer before touching members. The back and
 * done buttons close with the logic's result, Escape without one.
 */
#include "ui/member/member_tag_manager.h"

#include "core/l10n/app_localizations.h"
#include "ui/dialog/app_dialog.h"
#include "ui/member/member_glyphs.h"
#include "ui/member/member_list_page.h"
#include "ui/member/member_tag_editor_sheet.h"
#include "ui/routers/navigator.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/theme/student_colors.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/glyph_view.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/sheet_parts.h"
#include "ui/widgets/tap_area.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

namespace {
// A tag's row: the chip, its students and the two actions; a click elsewhere opens the
// tag's students.
class MemberTagRow : public TapArea {
public:
    // The row takes the label and count as they are now and has no way to update them; a change
    // reaches the screen when refresh() builds a new row.
    MemberTagRow(const MemberTag &tag, int count, QWidget *parent)
        : TapArea(parent)
    {
        setObjectName(QStringLiteral("memberTagRow_") + tag.id);
        setMinimumHeight(56);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(tag.label);
        const AppThemeColors &colors = AppThemeColors::current();
        const bool dark = AppTheme::isDark();
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 8, 12, 8);
        row->setSpacing(10);
        auto *chip = new QLabel(tag.label, this);
        chip->setObjectName(QStringLiteral("memberTagChip"));
        chip->setTextFormat(Qt::PlainText);
        AppTypography::setRole(chip, TextRole::label);
        // The tag stores only a colour key. It is resolved to a palette colour first, and tagChip
        // then picks ground and ink with the theme in mind.
        const InkOnGround chipColors = StudentColors::tagChip(MemberTag::memberTagColorOf(tag.colorKey), dark);
        chip->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 3px 10px;")
                                .arg(SheetParts::css(chipColors.ground), SheetParts::css(chipColors.ink)));
        row->addWidget(chip);
        auto *members = new QLabel(L()->memberTagCountMembers(count), this);
        members->setObjectName(QStringLiteral("memberTagCount"));
        AppTypography::setRole(members, TextRole::caption, TextTone::sub);
        row->addWidget(members);
        row->addStretch(1);
        edit = new QPushButton(this);
        edit->setObjectName(QStringLiteral("memberTagEdit"));
        edit->setToolTip(L()->tagEditTitle());
        edit->setFixedSize(34, 34);
        edit->setIcon(QIcon(LineGlyph::pixmap(&MemberGlyphs::pencil, colors.textSub, 18, devicePixelRatioF())));
        AppTheme::setLook(edit, Look::textButton);
        row->addWidget(edit);
        remove = new QPushButton(this);
        remove->setObjectName(QStringLiteral("memberTagDelete"));
        remove->setToolTip(L()->tagDeleteTitle());
        remove->setFixedSize(30, 30);
        remove->setIcon(QIcon(LineGlyph::pixmap(&MemberGlyphs::cross, colors.danger, 16, devicePixelRatioF())));
        // A radius of 15 on the 30 pixel button makes it a circle. This style sheet sets its own
        // focus border, since the button gets no look from AppTheme as the edit button does.
        remove->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 15px; }"
                                             "QPushButton[focusVisible=\"true\"]:focus { border: 2px solid %2; }")
                                  .arg(SheetParts::css(SheetParts::withAlpha(colors.danger, 0.12)),
                                       SheetParts::css(AppTheme::focusRing(dark))));
        row->addWidget(remove);
        row->addWidget(new GlyphView([](QPainter &p, const QRectF &r, const QColor &c) {
            LineGlyph::paint(p, LineGlyph::Shape::chevronRight, r, c);
        }, colors.textMute, 16, this));
    }

    // Public so that refresh() can connect the two buttons; the row itself knows nothing of the
    // manager or of what the buttons do.
    QPushButton *edit;
    QPushButton *remove;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Paints only the feedback for pointer and focus, inset by 2 pixels; the ground behind it
        // is the card's.
        paintInteraction(painter, QRectF(rect()).adjusted(2, 2, -2, -2), 10,
                         SheetParts::withAlpha(AppThemeColors::current().textPrimary, 0.05));
    }
};
} // namespace

MemberTagManager::MemberTagManager(QWidget *parent)
    : Page(parent)
    , m_logic(new MemberTagManagerLogic(this))
    , m_count(new QLabel)
    , m_empty(new QWidget)
    , m_card(new QWidget)
    , m_rows(new QVBoxLayout(m_card))
{
    setObjectName(QStringLiteral("memberTagManager"));
    AppTheme::setLook(this, Look::page);
    setAttribute(Qt::WA_StyledBackground);
    const auto texts = L();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new AppBar(texts->memberTagTitle(), this);
    connect(bar, &AppBar::backRequested, this, &MemberTagManager::finish);
    auto *done = new QPushButton(texts->commonDone(), bar);
    done->setObjectName(QStringLiteral("memberTagDone"));
    AppTheme::setLook(done, Look::textButton);
    connect(done, &QPushButton::clicked, this, &MemberTagManager::finish);
    bar->addAction(done);
    layout->addWidget(bar);

    QScrollArea *scroll = ScrollColumn::area(this);
    auto *host = new QWidget;
    QVBoxLayout *content = ScrollColumn::column(host, 640, QMargins(16, 16, 16, 24), 10);
    // The column layout belongs to a widget inside the host, and the header labels are parented to
    // that widget rather than to the page.
    QWidget *column = content->parentWidget();
    auto *header = new QHBoxLayout;
    auto *all = new QLabel(texts->tagAllTags(), column);
    AppTypography::setRole(all, TextRole::section, TextTone::mute);
    m_count->setObjectName(QStringLiteral("memberTagTotal"));
    AppTypography::setRole(m_count, TextRole::captionStrong, TextTone::accent);
    header->addWidget(all);
    header->addStretch(1);
    header->addWidget(m_count);
    content->addLayout(header);

    m_empty->setObjectName(QStringLiteral("memberTagEmpty"));
    AppTheme::setLook(m_empty, Look::card);
    m_empty->setAttribute(Qt::WA_StyledBackground);
    auto *emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->setContentsMargins(24, 28, 24, 28);
    emptyColumn->setSpacing(8);
    emptyColumn->addWidget(new GlyphView(&MemberGlyphs::tag, AppThemeColors::current().textMute, 40, m_empty), 0,
                           Qt::AlignHCenter);
    // The two lines differ in tone, and the tone also picks the text role: the message is strong
    // body text, the hint below it a caption.
    for (const auto &[text, tone] : {std::pair{texts->memberTagEmpty(), TextTone::primary},
                                     std::pair{texts->memberTagEmptyHint(), TextTone::sub}}) {
        auto *line = new QLabel(text, m_empty);
        line->setAlignment(Qt::AlignCenter);
        line->setWordWrap(true);
        AppTypography::setRole(line, tone == TextTone::primary ? TextRole::bodyStrong : TextRole::caption, tone);
        emptyColumn->addWidget(line);
    }
    content->addWidget(m_empty);
    m_card->setObjectName(QStringLiteral("memberTagCard"));
    AppTheme::setLook(m_card, Look::card);
    m_card->setAttribute(Qt::WA_StyledBackground);
    m_rows->setContentsMargins(4, 4, 4, 4);
    m_rows->setSpacing(0);
    content->addWidget(m_card);
    content->addStretch(1);
    scroll->setWidget(host);
    scroll->setWidgetResizable(true);
    layout->addWidget(scroll, 1);

    auto *create = new QPushButton(texts->tagCreateTitle(), this);
    create->setObjectName(QStringLiteral("memberTagCreate"));
    create->setMinimumHeight(48);
    AppTheme::setLook(create, Look::primaryButton);
    connect(create, &QPushButton::clicked, this, [this] { editTag(std::nullopt); });
    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("memberTagBottom"));
    auto *bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(16, 8, 16, 16);
    // Stretches of 1, 4 and 1 keep the button centred at about two thirds of the row. Once it
    // reaches its maximum of 560, the sides take up the remaining width equally.
    bottomRow->addStretch(1);
    bottomRow->addWidget(create, 4);
    bottomRow->addStretch(1);
    create->setMaximumWidth(560);
    layout->addWidget(bottom);

    // Connected before start(), so that a change signalled while the logic is starting already
    // reaches refresh(), which nothing else here calls.
    connect(m_logic, &MemberTagManagerLogic::changed, this, &MemberTagManager::refresh);
    // keyPressEvent handles Escape itself, so the page's own handling is switched off.
    setClosesOnEscape(false);
    m_logic->start();
}

void MemberTagManager::refresh()
{
    // Taking an item out of a layout deletes neither the item nor its widget, so both are deleted
    // here. The loop takes index 0 until the layout is empty, which removes the dividers along
    // with the rows.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<MemberTag> &tags = m_logic->tags();
    m_count->setText(QString::number(tags.size()));
    // The empty panel and the card are never visible together: one shows without tags, the other
    // with at least one.
    m_empty->setVisible(tags.isEmpty());
    m_card->setVisible(!tags.isEmpty());
    for (qsizetype i = 0; i < tags.size(); ++i) {
        // A copy, because the closures below run long after this loop, when the logic's list may
        // have changed.
        const MemberTag tag = tags[i];
        auto *row = new MemberTagRow(tag, m_logic->countOf(tag.id), m_card);
        connect(row, &TapArea::clicked, this, [this, id = tag.id] { openTagMembers(id); });
        connect(row->edit, &QPushButton::clicked, this, [this, tag] { editTag(tag); });
        connect(row->remove, &QPushButton::clicked, this, [this, tag] { deleteTag(tag); });
        m_rows->addWidget(row);
        // Dividers go between rows only: three tags get two lines, and a single tag gets none.
        if (i + 1 < tags.size()) {
            auto *line = new QWidget(m_card);
            AppTheme::setLook(line, Look::divider);
            line->setFixedHeight(1);
            m_rows->addWidget(line);
        }
    }
}

void MemberTagManager::finish()
{
    // The logic decides whether there is something to report. With a result the page closes
    // carrying it, otherwise it closes as it would on Escape.
    if (const std::optional<MemberTagManagerResult> result = m_logic->result())
        close(QVariant::fromValue(*result));
    else
        close();
}

void MemberTagManager::keyPressEvent(QKeyEvent *event)
{
    // Escape is the system back: no result.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    Page::keyPressEvent(event);
}

// Without a tag this creates one; with a tag it edits that one. The parameter is taken by value
// because the coroutine outlives the click: a refresh() during the wait deletes the row together
// with the closure that held the tag.
QCoro::Task<void> MemberTagManager::editTag(std::optional<MemberTag> tag)
{
    const QPointer<MemberTagManager> self(this);
    const std::optional<MemberTagEditResult> edit = co_await MemberTagEditorSheet::show(this, tag);
    // Stops if the page was destroyed while the sheet was open, or if the sheet was dismissed. The
    // first test has to come before m_logic is used.
    if (!self || !edit)
        co_return;
    // The original tag goes along with the new name and colour, so the logic can tell an edit from
    // a creation.
    co_await m_logic->saveTag(tag, *edit);
}

// Asks before deleting and names the tag in the question. The tag is held by value for the same
// reason as in editTag.
QCoro::Task<void> MemberTagManager::deleteTag(MemberTag tag)
{
    const auto texts = L();
    AppDialogRequest request;
    request.type = AppDialogType::danger;
    request.title = texts->tagDeleteTitle();
    request.content = texts->memberTagDeleteConfirm(tag.label);
    request.cancelText = texts->actionCancel();
    request.confirmText = texts->commonConfirmDelete();
    const QPointer<MemberTagManager> self(this);
    const std::optional<bool> confirmed = co_await AppDialog::show(std::move(request));
    // An empty optional also compares unequal to true, so closing the dialog without an answer
    // counts as a refusal, just like cancel.
    if (!self || confirmed != true)
        co_return;
    co_await m_logic->deleteTag(tag);
}

// Pushes the list of the tag's students and waits until that page is left. Without a navigator it
// does nothing.
QCoro::Task<void> MemberTagManager::openTagMembers(QString tagId)
{
    Navigator *navigator = Navigator::instance();
    if (!navigator)
        co_return;
    const QPointer<MemberTagManager> self(this);
    auto *page = new MemberListPage(MemberListLogic::Mode::tagMembers, {}, tagId);
    co_await navigator->pushPageForResult(page);
    // Students may have gained or lost the tag on the page just left, so the counts are loaded
    // again, provided this page still exists.
    if (self)
        self->m_logic->loadTagCounts();
}
#include "moc_member_tag_manager.cpp"
