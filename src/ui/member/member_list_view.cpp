/*
 * Shows students as cards under letter headings and turns taps and keys into signals. setRows
 * flattens the members into rows, where a row without a member is a heading, and the delegate
 * paints each row by looking straight into that model. Painting and tap handling share the
 * delegate's rect functions, so a change to one of these moves both the drawing and the area that
 * reacts. Ticks are not kept in the view: the callbacks in CardState are asked again at each paint
 * and tap, so a changed tick shows up only after a repaint, which setRows causes even when its
 * rows are unchanged.
 */
#include "ui/member/member_list_view.h"

#include "core/l10n/app_localizations.h"
#include "core/util/grapheme_text.h"
#include "core/util/hour_number.h"
#include "core/util/member_tag_utils.h"
#include "ui/member/member_list_logic.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/theme/student_colors.h"
#include "ui/widgets/focus_ring.h"
#include "ui/widgets/sheet_parts.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <algorithm>

namespace {
constexpr int memberCardRowHeight = 80;
constexpr int memberCardHeadingHeight = 32;
constexpr int memberCardSide = 16;
constexpr int memberCardPad = 14;
constexpr int memberCardAvatar = 42;
constexpr int memberCardChipHeight = 20;
// Room under the last card; the floating button keeps a strip of its own below the list.
constexpr int memberCardBottomRoom = 16;
} // namespace

// Members have to arrive grouped by tagIndex, since a heading is added wherever the letter differs
// from the member before. Members with the letters A, A, B become five rows: heading A, two cards,
// heading B, one card. A letter that came back later would get a second heading, and headingRow
// would find only the first.
void MemberListModel::setRows(const QList<SharedMember> &members, bool withHeadings, CardState state)
{
    QList<Row> rows;
    QString letter;
    for (qsizetype i = 0; i < members.size(); ++i) {
        const SharedMember &member = members[i];
        // Headings follow what is shown, so a filtered list never lacks its letters.
        if (withHeadings && (i == 0 || member->tagIndex != letter))
            rows.append({member->tagIndex, nullptr});
        letter = member->tagIndex;
        rows.append({{}, member});
    }
    // Replaced before the rows are compared, so both ways out below repaint with the new state.
    m_state = std::move(state);
    // Only member and letter count here; a different CardState alone never leads to a reset. Lists
    // of different length compare as unequal.
    const bool sameRows = std::equal(rows.cbegin(), rows.cend(), m_rows.cbegin(), m_rows.cend(),
                                     [](const Row &a, const Row &b) { return a.member == b.member && a.letter == b.letter; });
    // A tick or new figures keep the rows: the view keeps its place and its current card.
    if (sameRows) {
        // With no rows the last index would be row -1, which is not a valid range to announce.
        if (!m_rows.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
        return;
    }
    // A reset drops the view's current index, which is why it is kept for rows that really differ.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int MemberListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

// Display and accessible text are the same, so a screen reader hears the name and the hours left
// that the card shows. The tooltip gives the full name, which painting may have shortened.
QVariant MemberListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        if (!row.member)
            return row.letter;
        return QString(row.member->name + u' ' + MemberCardDelegate::statusText(*row.member));
    }
    if (role == Qt::ToolTipRole && row.member)
        return row.member->name;
    return {};
}

Qt::ItemFlags MemberListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !m_rows.at(index.row()).member)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// Gives the first heading with this letter, or -1 when there is none, as is the case for every
// letter after setRows without headings.
int MemberListModel::headingRow(const QString &letter) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (!m_rows[i].member && m_rows[i].letter == letter)
            return i;
    return -1;
}

// The result counts headings too, so it is a model row and not a position in the member list: in
// heading A, two cards, heading B, one card, the third member is at row 4. It is -1 for an id that
// is not among the rows.
int MemberListModel::cardRow(const QString &id) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].member && m_rows[i].member->id == id)
            return i;
    return -1;
}

// The check box is never shown. It lends its style and look to the ticks drawn in paintCard, and
// as a child of the view it is deleted with it.
MemberCardDelegate::MemberCardDelegate(QListView *view)
    : QStyledItemDelegate(view)
    , m_view(view)
    , m_box(new QCheckBox(view))
{
    m_box->hide();
}

// The cast holds only while the view uses MemberListModel directly; a proxy model in between would
// break it here and in paint. The last row is taller by the bottom room, so a last card takes 80 +
// 16 = 96.
QSize MemberCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = static_cast<const MemberListModel *>(index.model());
    const bool heading = !model->row(index.row()).member;
    const bool last = index.row() == model->rowCount() - 1;
    return {option.rect.width(), (heading ? memberCardHeadingHeight : memberCardRowHeight)
                                     + (last ? memberCardBottomRoom : 0)};
}

// Uses the fixed row height instead of row.height(), so the extra room under the last row does not
// stretch its card. Each card is 80 - 8 = 72 high, with 4 above and 4 below, which leaves 8
// between neighbours.
QRect MemberCardDelegate::cardRect(const QRect &row)
{
    return QRect(row.left() + memberCardSide, row.top() + 4, row.width() - 2 * memberCardSide,
                 memberCardRowHeight - 8);
}

QRect MemberCardDelegate::tickRect(const QRect &row)
{
    const QRect card = cardRect(row);
    return QRect(card.left() + memberCardPad, card.center().y() - 10, 20, 20);
}

QRect MemberCardDelegate::renewRect(const QRect &row)
{
    const QRect card = cardRect(row);
    return QRect(card.right() - memberCardPad - 60, card.center().y() - 15, 60, 30);
}

// With a tick box the avatar moves right by 32: the box's 20 plus a gap of 12.
QRect MemberCardDelegate::avatarRect(const QRect &row, bool withTick)
{
    const QRect card = cardRect(row);
    const int left = card.left() + memberCardPad + (withTick ? 32 : 0);
    return QRect(left, card.center().y() - memberCardAvatar / 2, memberCardAvatar, memberCardAvatar);
}

// Exactly 0 hours is already overdue, 0.5 is low, and 1 or more is ok.
MemberCardDelegate::Status MemberCardDelegate::statusOf(const Member &member)
{
    const double remaining = MemberListLogic::remainingOf(member);
    if (remaining <= 0)
        return Status::overdue;
    return remaining < 1 ? Status::low : Status::ok;
}

QString MemberCardDelegate::statusText(const Member &member)
{
    const QString hours = HourNumber::formatNumber(MemberListLogic::remainingOf(member));
    const auto texts = L();
    switch (statusOf(member)) {
    case Status::ok:
        return texts->memberStatusRemaining(hours);
    case Status::low:
        return texts->memberStatusRemainingLow(hours);
    case Status::overdue:
        break;
    }
    return texts->memberStatusRemainingOverdue(hours);
}

void MemberCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    const auto *model = static_cast<const MemberListModel *>(index.model());
    const MemberListModel::Row &row = model->row(index.row());
    if (row.member) {
        paintCard(painter, option, *model, row);
        return;
    }
    painter->save();
    painter->setFont(AppTypography::font(TextRole::section));
    painter->setPen(AppTheme::toneColor(TextTone::sub, AppTheme::isDark()));
    // The height is that of a heading, not of option.rect, so the letter stays centred in its own
    // strip even if the row has been given more room.
    const QRect text(option.rect.left() + memberCardSide + 4, option.rect.top(),
                     option.rect.width() - 2 * memberCardSide, memberCardHeadingHeight);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, row.letter);
    painter->restore();
}

void MemberCardDelegate::paintCard(QPainter *painter, const QStyleOptionViewItem &option,
                                   const MemberListModel &model, const MemberListModel::Row &row) const
{
    const AppThemeColors &colors = AppThemeColors::current();
    const bool dark = AppTheme::isDark();
    const Member &member = *row.member;
    const MemberListModel::CardState &state = model.cardState();
    const QRect card = cardRect(option.rect);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(colors.border, 1));
    painter->setBrush(colors.surface);
    // The half pixel inset puts the 1 wide border on pixel centres, so antialiasing does not smear
    // it over two pixels.
    painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    if (option.state & QStyle::State_MouseOver) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(SheetParts::withAlpha(colors.textPrimary, 0.04));
        painter->drawRoundedRect(QRectF(card), 12, 12);
    }

    const bool pickSeveral = state.pickSeveral;
    if (pickSeveral) {
        // Either callback may be unset, so each is tested before it is called. A locked member is
        // drawn ticked whatever the ticked callback says, and without State_Enabled, so it looks
        // fixed.
        const bool locked = state.locked && state.locked(member);
        const bool ticked = locked || (state.ticked && state.ticked(member));
        QStyleOptionButton box;
        // initFrom also copies the rect and state of the hidden box, which is why rect, palette
        // and state are set afterwards.
        box.initFrom(m_box);
        box.rect = tickRect(option.rect);
        box.palette = option.palette;
        box.state = (locked ? QStyle::State_None : QStyle::State_Enabled)
                    | (ticked ? QStyle::State_On : QStyle::State_Off);
        m_box->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, m_box);
    }

    // Avatar: the student's colour, pale, with its first character in a deep tone of it.
    const QRect avatar = avatarRect(option.rect, pickSeveral);
    const InkOnGround avatarColors = StudentColors::avatar(member.color, dark);
    painter->setPen(Qt::NoPen);
    painter->setBrush(avatarColors.ground);
    painter->drawEllipse(avatar);
    QFont initialFont = AppTypography::font(TextRole::sheetTitle);
    painter->setFont(initialFont);
    painter->setPen(avatarColors.ink);
    const QString initial = member.name.isEmpty() ? QStringLiteral("?") : GraphemeText::left(member.name, 1);
    painter->drawText(avatar, Qt::AlignCenter, initial);

    // The right limit for the text. In a row 400 wide it is 369 when picking several; otherwise
    // the renew button starts at 309 and the limit moves to 297.
    int right = card.right() - memberCardPad;
    if (!pickSeveral) {
        const QRect renew = renewRect(option.rect);
        const bool overdue = statusOf(member) == Status::overdue;
        painter->setPen(Qt::NoPen);
        painter->setBrush(overdue ? colors.primary : colors.primarySoft);
        painter->drawRoundedRect(QRectF(renew), 15, 15);
        painter->setFont(AppTypography::font(TextRole::labelStrong));
        painter->setPen(overdue ? AppTheme::onPrimary(dark) : colors.primaryInk);
        painter->drawText(renew, Qt::AlignCenter, L()->statRenew());
        right = renew.left() - 12;
    }

    const int left = avatar.right() + 13;
    const int width = right - left;
    // First line: the name, then at most two tags and a count of the rest.
    const QFont nameFont = AppTypography::font(TextRole::bodyStrong);
    const QFont chipFont = AppTypography::font(TextRole::small);
    const QFontMetrics chipMetrics(chipFont);
    const QList<MemberTag> tags = MemberTagUtils::resolve(member.tagIds, state.tags);
    QStringList chipTexts;
    for (qsizetype i = 0; i < tags.size() && i < 2; ++i)
        chipTexts << tags[i].label;
    // Five tags give two labels and "+3".
    if (tags.size() > 2)
        chipTexts << QStringLiteral("+%1").arg(tags.size() - 2);
    // Each chip counts its text plus 16 of padding and a gap of 6. Labels are measured in full
    // here, though drawing cuts them at 80, so this can be more than the chips will take.
    int chipsWidth = 0;
    for (const QString &text : chipTexts)
        chipsWidth += chipMetrics.horizontalAdvance(text) + 16 + 6;
    const QFontMetrics nameMetrics(nameFont);
    // Chips may claim at most half the width, and the name keeps at least 40. With a width of 213
    // and chips of 150, the name gets 213 - 106 = 107; without tags it gets all 213.
    const int nameRoom = std::max(40, width - std::min(chipsWidth, width / 2));
    const QString name = nameMetrics.elidedText(member.name, Qt::ElideRight, nameRoom);
    const int nameTop = card.top() + 14;
    painter->setFont(nameFont);
    painter->setPen(colors.textPrimary);
    const QRect nameRect(left, nameTop, nameMetrics.horizontalAdvance(name), 22);
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, name);

    // Starts from the width the name really takes, not from nameRoom, so chips follow right after
    // a short name.
    int x = nameRect.right() + 8;
    painter->setFont(chipFont);
    for (qsizetype i = 0; i < chipTexts.size(); ++i) {
        // A third entry exists only as the count, so it takes neutral colours and not those of
        // tags[2].
        const bool count = i == 2;
        const QString text = chipMetrics.elidedText(chipTexts[i], Qt::ElideRight, 80);
        const int chipWidth = chipMetrics.horizontalAdvance(text) + 16;
        // A chip that does not fit ends the line instead of being clipped, and those after it, the
        // count included, are left out too.
        if (x + chipWidth > right)
            break;
        const QRect chip(x, nameRect.center().y() - memberCardChipHeight / 2, chipWidth, memberCardChipHeight);
        const InkOnGround chipColors = count ? InkOnGround{colors.surface2, colors.textSub}
                                             : StudentColors::tagChip(MemberTag::memberTagColorOf(tags[i].colorKey), dark);
        painter->setPen(Qt::NoPen);
        painter->setBrush(chipColors.ground);
        painter->drawRoundedRect(QRectF(chip), 6, 6);
        painter->setPen(chipColors.ink);
        painter->drawText(chip, Qt::AlignCenter, text);
        x += chipWidth + 6;
    }

    // Second line: the hours left, in the tone of the status.
    const Status status = statusOf(member);
    const TextTone tone = status == Status::ok ? TextTone::mute
                          : status == Status::low ? TextTone::warn
                                                  : TextTone::danger;
    const QFont statusFont = AppTypography::font(TextRole::caption);
    painter->setFont(statusFont);
    painter->setPen(AppTheme::toneColor(tone, dark));
    const QRect statusRect(left, nameTop + 26, width, 20);
    painter->drawText(statusRect, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(statusFont).elidedText(statusText(member), Qt::ElideRight, width));

    // Drawn last so that it lies over the card. The keyboard flag comes from initViewItemOption,
    // so a current card reached by mouse does not get a ring from that alone.
    if ((option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_KeyboardFocusChange)) {
        painter->setPen(QPen(AppTheme::focusRing(dark), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(card).adjusted(1, 1, -1, -1), 12, 12);
    }
    painter->restore();
}

MemberListView::MemberListView(QWidget *parent)
    : QListView(parent)
    , m_model(new MemberListModel(this))
{
    setModel(m_model);
    setItemDelegate(new MemberCardDelegate(this));
    setFrameShape(QFrame::NoFrame);
    // Picking goes through CardState and the signals, so Qt's own selection stays out of it.
    setSelectionMode(QAbstractItemView::NoSelection);
    // Per pixel scrolling also makes the value and delta sent by scrolled pixels instead of rows.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    AppTheme::setLook(this, Look::clearScroll);
    // The page's ground shows between the cards, in either theme.
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    viewport()->setAutoFillBackground(false);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Moving from 120 to 150 sends 150 and 30; scrolling up gives a negative delta. The offset
        // is stored before the signal, so a slot that scrolls again is measured from the new
        // place.
        const int delta = value - m_lastOffset;
        m_lastOffset = value;
        Q_EMIT scrolled(value, delta);
    });
}

// False means the letter has no heading in the current rows, and the list then stays where it is.
bool MemberListView::jumpTo(const QString &letter)
{
    const int row = m_model->headingRow(letter);
    if (row < 0)
        return false;
    scrollTo(m_model->index(row), QAbstractItemView::PositionAtTop);
    return true;
}

void MemberListView::initViewItemOption(QStyleOptionViewItem *option) const
{
    QListView::initViewItemOption(option);
    // The app's rule, not Qt's mark on the window, which stays once any key moved the focus.
    option->state.setFlag(QStyle::State_KeyboardFocusChange, m_keyboardDriven || FocusRing::shown(this));
}

void MemberListView::mousePressEvent(QMouseEvent *event)
{
    // Cleared before the base class handles the press, so a repaint it causes no longer counts the
    // arrow keys as the reason for a ring.
    m_keyboardDriven = false;
    QListView::mousePressEvent(event);
}

void MemberListView::focusInEvent(QFocusEvent *event)
{
    // Focus handed back rings only as FocusRing says, until an arrow moves the current row.
    m_keyboardDriven = false;
    QListView::focusInEvent(event);
}

void MemberListView::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // The position is in viewport coordinates, the same as visualRect in actOn, so it can be
    // passed on unchanged. Headings pass the check here and are dropped there.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid())
        actOn(index.row(), event->position().toPoint());
}

void MemberListView::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && currentIndex().isValid()) {
        // The null point tells actOn that there is no position to test, so a key acts as a tap on
        // the card, not on its tick box or renew button.
        actOn(currentIndex().row(), {});
        return;
    }
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        m_keyboardDriven = true;
        // Headings are passed over.
        int row = currentIndex().isValid() ? currentIndex().row() : -1;
        const int step = key == Qt::Key_Down ? 1 : -1;
        for (row += step; row >= 0 && row < m_model->rowCount(); row += step) {
            if (m_model->row(row).member) {
                setCurrentIndex(m_model->index(row));
                scrollTo(m_model->index(row));
                break;
            }
        }
        // Repaints even when the current row did not move, since the first arrow key may only have
        // to bring up the ring. Returning afterwards keeps QListView from moving the current row
        // itself, which could stop on a heading.
        viewport()->update();
        return;
    }
    QListView::keyPressEvent(event);
}

void MemberListView::actOn(int row, const QPoint &at)
{
    // Held as its own copy, because a slot may call setRows and replace the rows while the signal
    // is still passing this member on.
    const SharedMember member = m_model->row(row).member;
    if (!member)
        return;
    const QRect rowRect = visualRect(m_model->index(row));
    const MemberListModel::CardState &state = m_model->cardState();
    // Taps in the margins around a card, or in the room under the last one, do nothing.
    if (!at.isNull() && !MemberCardDelegate::cardRect(rowRect).contains(at))
        return;
    if (state.pickSeveral) {
        const bool ticked = state.ticked && state.ticked(*member);
        // The area is 6 larger on each side than the drawn box, 32 by 32 instead of 20 by 20. The
        // signal carries the state wanted, the opposite of the present one; a tap elsewhere on the
        // card goes on to cardTapped.
        if (!at.isNull() && MemberCardDelegate::tickRect(rowRect).adjusted(-6, -6, 6, 6).contains(at)) {
            Q_EMIT tickToggled(member, !ticked);
            return;
        }
    } else if (!at.isNull() && MemberCardDelegate::renewRect(rowRect).contains(at)) {
        Q_EMIT renewTapped(member);
        return;
    }
    Q_EMIT cardTapped(member);
}
#include "moc_member_list_view.cpp"
