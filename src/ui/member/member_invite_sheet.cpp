/*
 * Builds a modal card with two action rows and waits for the user's choice. A click on a row
 * finishes the sheet with the action as a number, the wait in show() ends with that value, and it
 * is turned back into an Action for the caller. The rows are tap areas that paint their own hover
 * and press feedback beneath their child widgets.
 */
#include "ui/member/member_invite_sheet.h"

#include "core/l10n/app_localizations.h"
#include "ui/dialog/dialog_card.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/member/member_action_glyphs.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/glyph_view.h"
#include "ui/widgets/sheet_parts.h"
#include "ui/widgets/tap_area.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {
// An action row: its picture on a pale square, the label and a chevron.
class MemberInviteSheetRow : public TapArea {
public:
    // The object name identifies the row, and the label is also set as the accessible name, since
    // the row itself has no text: the visible words belong to a child label.
    MemberInviteSheetRow(const QString &name, LineGlyph::Painter glyph, const QString &label, QWidget *parent)
        : TapArea(parent)
    {
        const AppThemeColors &colors = AppThemeColors::current();
        setObjectName(name);
        setAccessibleName(label);
        setMinimumHeight(56);
        setCursor(Qt::PointingHandCursor);
        auto *line = new QHBoxLayout(this);
        line->setContentsMargins(12, 8, 12, 8);
        line->setSpacing(12);
        auto *square = new QWidget(this);
        square->setFixedSize(36, 36);
        // Asks Qt to draw the style sheet background on this plain widget, which is what makes the
        // pale square visible.
        square->setAttribute(Qt::WA_StyledBackground);
        square->setStyleSheet(
            QStringLiteral("background: %1; border-radius: 10px;").arg(SheetParts::css(colors.primarySoft)));
        auto *squareLayout = new QVBoxLayout(square);
        squareLayout->setContentsMargins(0, 0, 0, 0);
        // A 20 px picture in the 36 px square leaves 8 px on each side.
        squareLayout->addWidget(new GlyphView(std::move(glyph), colors.primaryInk, 20, square), 0, Qt::AlignCenter);
        line->addWidget(square);
        auto *text = new QLabel(label, this);
        AppTypography::setRole(text, TextRole::bodyMedium);
        // The stretch of 1 gives the label all spare width and so keeps the chevron at the right
        // edge.
        line->addWidget(text, 1);
        line->addWidget(new GlyphView([](QPainter &p, const QRectF &r, const QColor &c) {
            LineGlyph::paint(p, LineGlyph::Shape::chevronRight, r, c);
        }, colors.textMute, 16, this));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The inset of 2 px keeps the rounded tint off the row's edges. Children are painted after
        // their parent, so picture and label stay on top of it.
        paintInteraction(painter, QRectF(rect()).adjusted(2, 2, -2, -2), 10,
                         SheetParts::withAlpha(AppThemeColors::current().textPrimary, 0.05));
    }
};
} // namespace

QCoro::Task<std::optional<MemberInviteSheet::Action>> MemberInviteSheet::show(QWidget *anchor)
{
    const auto texts = L();
    auto *card = new DialogCard(QStringLiteral("memberInviteSheet"), 480);
    card->setMaximumWidth(560);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 12, 20, 20);
    column->setSpacing(6);
    auto *title = new QLabel(texts->memberInviteActionTitle(), card);
    AppTypography::setRole(title, TextRole::sheetTitle, TextTone::primary);
    column->addWidget(title);
    auto *hint = new QLabel(texts->memberInviteActionHint(), card);
    hint->setWordWrap(true);
    AppTypography::setRole(hint, TextRole::caption, TextTone::sub);
    column->addWidget(hint);
    column->addSpacing(8);
    // Centred over the page that asked: at its foot it opened far from the button.
    auto *sheet = new ModalSheet(anchor, card);
    auto *link = new MemberInviteSheetRow(QStringLiteral("memberInviteCopyLink"), &MemberActionGlyphs::link,
                                          QStringLiteral("复制微信邀请链接"), card);
    // The sheet is the context object, so the connection ends with it and the captured pointer is
    // not used after that.
    QObject::connect(link, &TapArea::clicked, sheet, [sheet] { sheet->finish(int(Action::copyLink)); });
    column->addWidget(link);
    auto *divider = new QWidget(card);
    divider->setFixedHeight(1);
    AppTheme::setLook(divider, Look::divider);
    column->addWidget(divider);
    auto *code = new MemberInviteSheetRow(QStringLiteral("memberInviteCopyCode"), &MemberActionGlyphs::copy,
                                          texts->memberCopyInviteCode(), card);
    QObject::connect(code, &TapArea::clicked, sheet, [sheet] { sheet->finish(int(Action::copyCode)); });
    column->addWidget(code);
    const std::optional<QVariant> picked = co_await sheet->result();
    // The test is for an empty optional, not for the number: copyLink is 0 and still a valid
    // choice.
    if (!picked)
        co_return std::nullopt;
    co_return Action(picked->toInt());
}
