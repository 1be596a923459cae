/*
 * Lets the user choose lesson tags from the catalogue on a modal sheet. A click on a chip passes
 * the tag's id to LessonTagPickerLogic, which holds the selection; refresh() runs on its changed()
 * signal and brings the chips, badges and confirm button into line with it. show() puts the card
 * on a ModalSheet and turns the confirmed and cancelled signals into the sheet's result.
 * openManager() hides the sheet while the manager page is open and reloads the catalogue if that
 * page saved.
 */
#include "ui/dialog/lesson_tag_picker.h"

#include "core/l10n/app_localizations.h"
#include "core/util/lesson_tag_utils.h"
#include "ui/dialog/lesson_tag_face.h"
#include "ui/dialog/lesson_tag_manager.h"
#include "ui/dialog/lesson_tag_picker_logic.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/lesson/lesson_detail/lesson_detail_glyph.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/focus_ring.h"
#include "ui/widgets/hover_button.h"
#include "ui/widgets/line_glyph.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/sheet_parts.h"
#include "ui/widgets/tile_grid.h"

#include <QAbstractButton>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int lessonTagPickerSheetWidth = 440;
constexpr int lessonTagPickerSideMargin = 20;
constexpr int lessonTagPickerGap = 12;
constexpr int lessonTagPickerColumns = 4;
constexpr int lessonTagPickerHeaderHeight = 56;
constexpr int selectedHeight = 40;
constexpr int lessonTagPickerButtonHeight = 48;
constexpr double lessonTagPickerMaxWindowShare = 0.7;

QFont lessonTagPickerSized(const QFont &base, int pixels, QFont::Weight weight)
{
    QFont font(base);
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// A chosen tag above the chips.
class SelectedBadge : public QWidget {
public:
    SelectedBadge(const LessonTag &tag, QWidget *parent)
        : QWidget(parent)
        , m_tag(tag)
    {
        setObjectName(QStringLiteral("lessonTagSelectedBadge"));
        // The badge has room for one glyph or character, so the full name is given as a tip.
        setToolTip(LessonTagUtils::nameText(tag));
        setFixedSize(24, 24);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        LessonTagFace::paintBadge(painter, QRectF(rect()), m_tag, 6, 14, lessonTagPickerSized(font(), 12, QFont::DemiBold));
    }

private:
    LessonTag m_tag;
};

// One catalogue tag; a click toggles it.
class TagChip : public HoverButton {
public:
    TagChip(const LessonTag &tag, QWidget *parent)
        : HoverButton(parent)
        , m_tag(tag)
    {
        setObjectName(QStringLiteral("lessonTagChip_") + tag.id);
        setToolTip(LessonTagUtils::nameText(tag));
        setAccessibleName(LessonTagUtils::nameText(tag));
        // A checkable button flips its own state before it emits clicked; refresh() then sets it
        // again from the logic, whose answer counts.
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
    }
    const LessonTag &tag() const { return m_tag; }
    // Brings the check state and the glow into line with the selection. refresh() calls this for
    // chips that have not changed too, so a glow is made only when the chip has none yet.
    void setSelected(bool selected)
    {
        setChecked(selected);
        if (selected && !graphicsEffect()) {
            auto *glow = new QGraphicsDropShadowEffect(this);
            QColor shadow = LessonTagUtils::colorOf(m_tag);
            shadow.setAlphaF(0.45f);
            glow->setColor(shadow);
            glow->setBlurRadius(14);
            glow->setOffset(0, 4);
            setGraphicsEffect(glow);
        } else if (!selected) {
            // The widget owns its effect, so this also deletes the glow.
            setGraphicsEffect(nullptr);
        }
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QColor color = LessonTagUtils::colorOf(m_tag);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Drawn one pixel in from the edge, so the smoothed border is not cut off.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        const qreal radius = 14;
        // On the pale fill the content takes the tag's own colour; on the solid fill of a chosen
        // chip that would vanish, so the tag's text colour replaces it.
        QColor ink = color;
        if (isChecked()) {
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            ink = LessonTagUtils::textColorOf(m_tag);
        } else {
            QColor fill = color;
            fill.setAlphaF(0.13f);
            QColor border = color;
            border.setAlphaF(0.33f);
            p.setPen(QPen(border, 1));
            p.setBrush(fill);
        }
        p.drawRoundedRect(box, radius, radius);
        if (FocusRing::shown(this) || underMouse()) {
            // Keyboard focus wins over hover when both apply, so the focus colour stays visible
            // under the mouse.
            p.setPen(QPen(FocusRing::shown(this) ? AppTheme::focusRing(AppTheme::isDark()) : color, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
        }

        // The chip is square, so the width also serves as the height in the sums below.
        const qreal side = box.width();
        const bool glyph = LessonTagFace::hasGlyph(m_tag);
        const std::optional<QString> first = m_tag.displayChar();
        if (glyph && first && !first->isEmpty()) {
            // The icon above the label's first character.
            const qreal glyphSize = side * 0.3;
            const QFont font = lessonTagPickerSized(this->font(), qMax(11, int(side * 0.2)), QFont::DemiBold);
            const qreal textHeight = QFontMetricsF(font).height();
            // Centres the stack of glyph, gap of 4 and text. With a side of 80 and text 20 high,
            // the glyph is 24 and the stack 48, which leaves (80 - 48) / 2 = 16 above it.
            const qreal top = box.top() + (side - glyphSize - 4 - textHeight) / 2;
            LessonTagFace::paintContent(p, QRectF(box.left(), top, side, glyphSize), m_tag, ink, glyphSize, font);
            p.setFont(font);
            p.setPen(ink);
            p.drawText(QRectF(box.left(), top + glyphSize + 4, side, textHeight), Qt::AlignCenter, *first);
        } else {
            // Reached when the tag has only a glyph or only a character, so the content can be
            // larger: with a side of 80 the glyph is 33.6 wide, or the character 27 pixels high in
            // font size.
            LessonTagFace::paintContent(p, box, m_tag, ink, side * 0.42,
                                        lessonTagPickerSized(font(), qMax(12, int(side * 0.34)), QFont::Bold));
        }

        // Painted last, so the tick lies over the content. Its white disc sets it off from the
        // chip, whose fill has the same colour as the tick.
        if (isChecked()) {
            const qreal tick = 18;
            const QRectF mark(box.right() - tick - 4, box.top() + 4, tick, tick);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawEllipse(mark);
            LineGlyph::paint(p, LineGlyph::Shape::check, mark.adjusted(4, 4, -4, -4), color, 2);
        }
    }

private:
    LessonTag m_tag;
};

// Square chips, four to a row, with room around them for the chosen ones' glow.
const TileGrid::Layout chipLayout{.columns = lessonTagPickerColumns, .gap = lessonTagPickerGap, .sideMargin = 6, .edgeMargin = 6,
                                  .preferredWidth = lessonTagPickerSheetWidth - 2 * lessonTagPickerSideMargin};

QList<TagChip *> chipsOf(QWidget *grid)
{
    // TagChip has no Q_OBJECT of its own, so the search goes by its nearest base class that has
    // one. The grid must therefore hold no other direct child of that base, or it would be
    // returned as a TagChip.
    return grid->findChildren<TagChip *>(QString(), Qt::FindDirectChildrenOnly);
}
} // namespace

LessonTagPicker::LessonTagPicker(const QList<LessonTag> &currentTags, QWidget *parent)
    : DialogCard(QStringLiteral("lessonTagPicker"), lessonTagPickerSheetWidth, parent)
    , m_logic(new LessonTagPickerLogic(currentTags, this))
    , m_selectedRow(new QWidget(this))
    , m_badges(nullptr)
    , m_grid(new TileGrid(chipLayout, this))
    , m_scroll(ScrollColumn::area(this))
    , m_confirm(nullptr)
{
    const AppThemeColors &c = AppThemeColors::current();
    const auto texts = L();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 16);
    layout->setSpacing(0);

    layout->addWidget(SheetParts::handle(this, QStringLiteral("lessonTagPickerHandle")), 0, Qt::AlignHCenter);

    auto *header = new QWidget(this);
    header->setFixedHeight(lessonTagPickerHeaderHeight);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(lessonTagPickerSideMargin, 0, lessonTagPickerSideMargin, 0);
    headerRow->setSpacing(10);
    headerRow->addWidget(new LessonDetailGlyph::View(LessonDetailGlyph::Shape::tag, c.primary, 22, header));
    auto *title = new QLabel(texts->tagSelectLessonTags(), header);
    title->setObjectName(QStringLiteral("lessonTagPickerTitle"));
    title->setTextFormat(Qt::PlainText);
    AppTypography::setRole(title, TextRole::sheetTitle);
    headerRow->addWidget(title, 1);
    auto *manage = new QPushButton(texts->tagManagerTitle(), header);
    manage->setObjectName(QStringLiteral("lessonTagPickerManage"));
    AppTheme::setLook(manage, Look::chip);
    manage->setProperty("compact", true);
    manage->setCursor(Qt::PointingHandCursor);
    headerRow->addWidget(manage);
    layout->addWidget(header);
    // openManager() is a coroutine that runs on after this slot returns; it guards its own
    // pointers.
    connect(manage, &QPushButton::clicked, this, [this] { openManager(); });

    m_selectedRow->setObjectName(QStringLiteral("lessonTagPickerSelected"));
    m_selectedRow->setFixedHeight(selectedHeight);
    auto *selectedLine = new QHBoxLayout(m_selectedRow);
    // The lower margin of 8 is the space before the chips and leaves 32 of the row's 40 for the
    // badges, which are 24 high.
    selectedLine->setContentsMargins(lessonTagPickerSideMargin, 0, lessonTagPickerSideMargin, 8);
    selectedLine->setSpacing(6);
    auto *prefix = new QLabel(texts->tagSelectedPrefix(), m_selectedRow);
    prefix->setTextFormat(Qt::PlainText);
    AppTypography::setRole(prefix, TextRole::caption, TextTone::sub);
    selectedLine->addWidget(prefix);
    auto *badgeBox = new QWidget(m_selectedRow);
    m_badges = new FlowLayout(badgeBox, 6, 6);
    m_badges->setContentsMargins(0, 0, 0, 0);
    selectedLine->addWidget(badgeBox, 1);
    // Kept in the layout while hidden, so the sheet does not jump as tags are chosen.
    QSizePolicy keep = m_selectedRow->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_selectedRow->setSizePolicy(keep);
    layout->addWidget(m_selectedRow);

    m_scroll->setObjectName(QStringLiteral("lessonTagPickerChips"));
    m_scroll->setWidget(m_grid);
    auto *chips = new QHBoxLayout;
    // The grid adds 6 on each side for the glow, so 14 here plus 6 there lines the chips up with
    // the other parts at 20.
    chips->setContentsMargins(lessonTagPickerSideMargin - 6, 0, lessonTagPickerSideMargin - 6, 0);
    chips->addWidget(m_scroll);
    layout->addLayout(chips, 1);

    auto *hint = new QLabel(texts->tagMultiSelectHint(), this);
    hint->setObjectName(QStringLiteral("lessonTagPickerHint"));
    hint->setTextFormat(Qt::PlainText);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    hint->setContentsMargins(lessonTagPickerSideMargin, 10, lessonTagPickerSideMargin, 12);
    AppTypography::setRole(hint, TextRole::caption, TextTone::sub);
    layout->addWidget(hint);

    auto *cancel = DialogCard::button(texts->actionCancel(), c.surface, c.textSub, c.border,
                                      lessonTagPickerButtonHeight, this);
    cancel->setObjectName(QStringLiteral("lessonTagPickerCancel"));
    // Made without a text; refresh() fills in the number of chosen tags.
    m_confirm = DialogCard::button(QString(), c.primary, AppTheme::onPrimary(AppTheme::isDark()),
                                   QColor(), lessonTagPickerButtonHeight, this);
    m_confirm->setObjectName(QStringLiteral("lessonTagPickerConfirm"));
    m_confirm->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(lessonTagPickerSideMargin, 0, lessonTagPickerSideMargin, 0);
    buttons->setSpacing(12);
    buttons->addWidget(cancel, 1);
    buttons->addWidget(m_confirm, 2);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &LessonTagPicker::cancelled);
    // The selection is read at the moment of the click, so it is the current one.
    connect(m_confirm, &QPushButton::clicked, this,
            [this] { Q_EMIT confirmed(m_logic->selectedTags()); });

    connect(m_logic, &LessonTagPickerLogic::changed, this, &LessonTagPicker::refresh);
    // Has to come last: it uses m_badges and m_confirm, which are null until they are built above.
    // It also makes the first chips.
    refresh();
}

// The height follows from the width, because the hint wraps and the chips scale with the sheet.
QSize LessonTagPicker::sizeHint() const
{
    const int width = DialogCard::sizeHint().width();
    return QSize(width, heightForWidth(width));
}

// The layout counts the scroll area at its size hint. That part is taken out and replaced by the
// full height of the grid, so the sheet grows to show all chips before scrolling starts.
int LessonTagPicker::heightForWidth(int width) const
{
    // Everything but the chips stays; the chips scroll once the sheet reaches its limit.
    const int fixed = layout()->heightForWidth(width) - m_scroll->sizeHint().height();
    // The chips' row has a margin of 14 on each side, 28 in all, which is 2 * 20 - 12. A sheet 440
    // wide leaves 412 for the grid.
    int height = fixed + m_grid->heightForWidth(width - 2 * lessonTagPickerSideMargin + 12);
    // In a parent 1000 high the sheet stops at 700. Without a parent there is nothing to measure
    // against, so no limit applies.
    if (parentWidget())
        height = qMin(height, int(parentWidget()->height() * lessonTagPickerMaxWindowShare));
    return height;
}

// Replaces the chips and records in m_chipsFor which tags they stand for, as refresh() compares
// against that list. New chips start unselected; refresh() sets their state right after.
void LessonTagPicker::rebuildChips()
{
    auto *grid = static_cast<TileGrid *>(m_grid);
    // The chips are deleted at once, not through deleteLater(), so this must not run while one of
    // them is still handling its click.
    qDeleteAll(chipsOf(grid));
    m_chipsFor = m_logic->allTags();
    for (const LessonTag &tag : std::as_const(m_chipsFor)) {
        auto *chip = new TagChip(tag, grid);
        const QString id = tag.id;
        connect(chip, &QAbstractButton::clicked, this, [this, id] { m_logic->toggle(id); });
        // A child added to a parent that is already visible stays hidden until it is shown.
        chip->show();
    }
    // Tells the layouts around the grid that its size has changed, then puts the new chips in
    // their places.
    grid->updateGeometry();
    grid->place();
}

void LessonTagPicker::refresh()
{
    const QList<LessonTag> &all = m_logic->allTags();
    // The tags are compared in order by their JSON, so a tag added, removed, moved or changed in a
    // written field leads to new chips, while a mere toggle keeps the chips along with their
    // focus. On the first call m_chipsFor is empty, so only an empty catalogue counts as the same.
    const bool sameCatalogue = std::equal(all.cbegin(), all.cend(), m_chipsFor.cbegin(), m_chipsFor.cend(),
                                          [](const LessonTag &a, const LessonTag &b) {
                                              return a.toJson() == b.toJson();
                                          });
    if (!sameCatalogue)
        rebuildChips();
    for (TagChip *chip : chipsOf(m_grid))
        chip->setSelected(m_logic->isSelected(chip->tag().id));

    const QList<LessonTag> selected = m_logic->selectedTags();
    // The badges are made anew on each call, in the order in which selectedTags() gives the tags.
    while (QLayoutItem *item = m_badges->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const LessonTag &tag : selected)
        m_badges->addWidget(new SelectedBadge(tag, m_badges->parentWidget()));
    m_selectedRow->setVisible(!selected.isEmpty());
    m_confirm->setText(L()->tagConfirmCount(int(selected.size())));
    // A toggle does not change the sheet's height, since the selected row keeps its space while
    // hidden, so only a new catalogue needs a refit. On the constructor's own call the card made
    // by show() has no parent yet, and the cast gives null.
    if (!sameCatalogue)
        if (auto *sheet = qobject_cast<ModalSheet *>(parentWidget()))
            sheet->refit();
}

QCoro::Task<void> LessonTagPicker::openManager()
{
    // The card and the sheet are guarded separately, as either may be deleted while the manager is
    // open.
    QPointer<LessonTagPicker> self(this);
    // The manager is a page of its own; the sheet waits out of its way.
    QPointer<ModalSheet> sheet = qobject_cast<ModalSheet *>(parentWidget());
    if (sheet)
        sheet->hide();
    const bool saved = co_await LessonTagManager::open();
    // The sheet comes back whether or not the manager saved; otherwise it would stay hidden with
    // its result still awaited.
    if (sheet) {
        sheet->show();
        sheet->raise();
    }
    // From here on members are used, so the card must still exist.
    if (!self)
        co_return;
    setFocus();
    // Only a saved catalogue can differ from the one already loaded here.
    if (saved)
        m_logic->reload();
}

QCoro::Task<std::optional<QList<LessonTag>>> LessonTagPicker::show(QWidget *context,
                                                                   QList<LessonTag> currentTags)
{
    // When the seam holds an answer, it is given back and no sheet is built.
    if (seam().hasAnswer())
        co_return seam().take(currentTags);
    auto *picker = new LessonTagPicker(currentTags);
    auto *sheet = new ModalSheet(context, picker);
    // The sheet is the connection's context object, so the lambda is not called once the sheet its
    // raw pointer names is gone.
    connect(picker, &LessonTagPicker::confirmed, sheet, [sheet](const QList<LessonTag> &tags) {
        sheet->finish(QVariant::fromValue(tags));
    });
    connect(picker, &LessonTagPicker::cancelled, sheet, &ModalSheet::dismiss);
    const std::optional<QVariant> value = co_await sheet->result();
    // No value from the sheet becomes nullopt, while confirming with nothing chosen gives an empty
    // list. Callers need the two kept apart: one leaves the tags alone, the other clears them.
    if (!value)
        co_return std::nullopt;
    // The type has to match the one put into the variant above; for another type value() would
    // give an empty default.
    co_return value->value<QList<LessonTag>>();
}
#include "moc_lesson_tag_picker.cpp"
