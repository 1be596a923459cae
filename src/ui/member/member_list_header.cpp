/*
 * Shows the search field and a scrolling row of filter chips, and passes the user's input to
 * MemberListLogic. The three status chips are made once in the constructor, while the tag chips
 * follow the logic's tag list. Clicks do not change a chip directly: they call the logic, and
 * refresh() later reads counts, filter and tags back from it. The header itself calls refresh()
 * once, at the end of its constructor, so later changes need another call.
 */
#include "ui/member/member_list_header.h"

#include "core/l10n/app_localizations.h"
#include "ui/member/member_glyphs.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/theme/student_colors.h"
#include "ui/widgets/focus_ring.h"
#include "ui/widgets/sheet_parts.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace {
constexpr int memberChipHeight = 32;
} // namespace

MemberFilterChip::MemberFilterChip(const QString &label, QWidget *parent)
    : QAbstractButton(parent)
    , m_label(label)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(memberChipHeight);
}

// The button text becomes label and number, such as "Low 3", while paintEvent() draws m_label and
// m_count apart, each in its own font and ink. The width depends on the count, hence
// updateGeometry().
void MemberFilterChip::setCount(std::optional<int> count)
{
    m_count = count;
    setText(count ? m_label + u' ' + QString::number(*count) : m_label);
    updateGeometry();
    update();
}

void MemberFilterChip::setTagColours(const MemberTagColor &colours)
{
    m_tagColours = colours;
}

void MemberFilterChip::setActive(bool active)
{
    m_active = active;
    setChecked(active);
    update();
}

// Must agree with the positions in paintEvent(): 28 is 14 px on each side, and 6 is the gap before
// the count. A label of 40 px and a count of 12 px give 86: the label starts at 14, the count at
// 60 and ends at 72, with 14 left.
QSize MemberFilterChip::sizeHint() const
{
    const QFontMetrics label(AppTypography::font(m_active ? TextRole::labelStrong : TextRole::label));
    int width = label.horizontalAdvance(m_label) + 28;
    if (m_count)
        width += QFontMetrics(AppTypography::font(TextRole::small)).horizontalAdvance(QString::number(*m_count)) + 6;
    return {width, memberChipHeight};
}

void MemberFilterChip::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void MemberFilterChip::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void MemberFilterChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppThemeColors &colors = AppThemeColors::current();
    const bool dark = AppTheme::isDark();
    const bool tag = m_tagColours.has_value();
    // The inset of 1 px leaves room for the focus ring, whose 2 px pen reaches 1 px outside the
    // shape and would otherwise be cut off.
    const QRectF shape = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill = Qt::transparent;
    QColor outline = colors.border;
    QColor labelInk = colors.textSub;
    QColor countInk = colors.textMute;
    // An active tag chip takes its colours from the tag, another active chip from the primary
    // colours. Hover is tested last, so it does not alter an active chip.
    if (m_active && tag) {
        const InkOnGround chip = StudentColors::tagChip(*m_tagColours, dark);
        fill = chip.ground;
        outline = chip.ink;
        labelInk = chip.ink;
    } else if (m_active) {
        fill = colors.primarySoft;
        outline = colors.primarySoft;
        labelInk = colors.primaryInk;
        countInk = SheetParts::withAlpha(colors.primaryInk, 0.7);
    } else if (m_hovered) {
        fill = SheetParts::withAlpha(colors.textPrimary, 0.05);
    }
    painter.setPen(QPen(outline, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(shape, shape.height() / 2, shape.height() / 2);

    const QFont labelFont = AppTypography::font(m_active && tag ? TextRole::labelStrong : TextRole::label);
    const QFontMetrics labelMetrics(labelFont);
    int x = 14;
    painter.setFont(labelFont);
    painter.setPen(labelInk);
    painter.drawText(QRect(x, 0, labelMetrics.horizontalAdvance(m_label) + 1, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, m_label);
    x += labelMetrics.horizontalAdvance(m_label) + 6;
    if (m_count) {
        painter.setFont(AppTypography::font(TextRole::small));
        painter.setPen(countInk);
        painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::number(*m_count));
    }
    // Drawn last, over the outline and on the same shape, so the ring covers it.
    if (FocusRing::shown(this)) {
        painter.setPen(QPen(AppTheme::focusRing(dark), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(shape, shape.height() / 2, shape.height() / 2);
    }
}

// m_chips starts without a parent and is handed to the scroll area, which then owns it. Its layout
// is created from it, so m_chips has to be declared before m_chipRow in the class.
MemberListHeader::MemberListHeader(MemberListLogic *logic, QWidget *parent)
    : QWidget(parent)
    , m_logic(logic)
    , m_search(new QLineEdit(this))
    , m_chips(new QWidget)
    , m_chipRow(new QHBoxLayout(m_chips))
{
    setObjectName(QStringLiteral("memberListHeader"));
    const auto texts = L();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(10);

    m_search->setObjectName(QStringLiteral("memberSearch"));
    m_search->setPlaceholderText(texts->memberSearchHint());
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumHeight(40);
    const QColor ink = AppThemeColors::current().textMute;
    m_search->addAction(QIcon(LineGlyph::pixmap(&MemberGlyphs::search, ink, 18, devicePixelRatioF())),
                        QLineEdit::LeadingPosition);
    AppTypography::setRole(m_search, TextRole::body);
    column->addWidget(m_search);
    // textChanged also fires when the clear button empties the field, so the logic learns of that
    // too.
    connect(m_search, &QLineEdit::textChanged, m_logic, &MemberListLogic::setSearchText);

    m_chipRow->setContentsMargins(0, 0, 0, 0);
    m_chipRow->setSpacing(8);
    const QStringList labels{texts->lessonAllLabel(), texts->memberHoursLow(), texts->memberFilterOk()};
    const QStringList names{QStringLiteral("memberFilterAll"), QStringLiteral("memberFilterLow"),
                            QStringLiteral("memberFilterOk")};
    // The index stands for the filter: it is cast to Filter here and compared with filter() in
    // refresh(). Labels, names and the values array there must keep the order of that enum.
    for (int i = 0; i < 3; ++i) {
        auto *chip = new MemberFilterChip(labels[i], m_chips);
        chip->setObjectName(names[i]);
        connect(chip, &QAbstractButton::clicked, m_logic,
                [this, i] { m_logic->chooseFilter(MemberListLogic::Filter(i)); });
        m_chipRow->addWidget(chip);
        m_statusChips << chip;
    }
    // The stretch stays the last item of the row, and refresh() relies on this when it inserts tag
    // chips.
    m_chipRow->addStretch(1);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("memberChipScroll"));
    scroll->setWidget(m_chips);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(memberChipHeight + 8);
    // A row wider than the list shows its scroll bar below the chips, not across them.
    connect(scroll->horizontalScrollBar(), &QScrollBar::rangeChanged, scroll, [scroll](int min, int max) {
        // With all chips in view max equals min and the height is 40; a scroll bar of, say, 10 px
        // makes it 50.
        const int bar = max > min ? scroll->horizontalScrollBar()->sizeHint().height() : 0;
        scroll->setFixedHeight(memberChipHeight + 8 + bar);
    });
    AppTheme::setLook(scroll, Look::clearScroll);
    column->addWidget(scroll);
    refresh();
}

void MemberListHeader::refresh()
{
    const MemberListLogic::Counts counts = m_logic->counts();
    const int values[] = {counts.all, counts.low, counts.ok};
    // Counts of a list that did not load are unknown: the chips show no number then.
    const bool known = m_logic->countsKnown();
    for (int i = 0; i < 3; ++i) {
        m_statusChips[i]->setCount(known ? std::optional<int>(values[i]) : std::nullopt);
        m_statusChips[i]->setActive(int(m_logic->filter()) == i);
    }
    const QList<MemberTag> &tags = m_logic->tags();
    // Compares id, label and colour key position by position, so a new order counts as a change
    // too. An unchanged list keeps its widgets, and with them hover and keyboard focus.
    bool same = tags.size() == m_shownTags.size();
    for (qsizetype i = 0; same && i < tags.size(); ++i)
        same = tags[i].id == m_shownTags[i].id && tags[i].label == m_shownTags[i].label
               && tags[i].colorKey == m_shownTags[i].colorKey;
    if (!same) {
        qDeleteAll(m_tagChips);
        m_tagChips.clear();
        for (const MemberTag &tag : tags) {
            auto *chip = new MemberFilterChip(tag.label, m_chips);
            chip->setObjectName(QStringLiteral("memberTagChip_") + tag.id);
            chip->setToolTip(tag.label);
            chip->setTagColours(MemberTag::memberTagColorOf(tag.colorKey));
            // The lambda needs its own copy, because the loop's reference does not outlive this
            // call.
            const QString id = tag.id;
            connect(chip, &QAbstractButton::clicked, m_logic, [this, id] { m_logic->chooseTag(id); });
            // The last index belongs to the stretch. With three status chips the count is 4, so
            // the first tag goes in at 3 and the next at 4, which keeps the tags in order.
            m_chipRow->insertWidget(m_chipRow->count() - 1, chip);
            m_tagChips << chip;
        }
        m_shownTags = tags;
    }
    // m_shownTags and m_tagChips are replaced together and have the same length, so one index fits
    // both.
    for (qsizetype i = 0; i < m_tagChips.size(); ++i)
        m_tagChips[i]->setActive(m_logic->tagFilter() == m_shownTags[i].id);
    // The active state changes the label font used by sizeHint(), and setActive() only repaints,
    // so the layout has to be told to ask for the width again.
    for (MemberFilterChip *chip : std::as_const(m_tagChips))
        chip->updateGeometry();
}
#include "moc_member_list_header.cpp"
