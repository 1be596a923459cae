/*
 * A pill button with two faces, chosen by the binding state that its MemberInviteActions holds. A
 * click starts the invitation or the unbinding, and every changed() signal leads to refresh(),
 * which reads the state anew and sets text, tooltip, icon and colours. The button keeps no copy of
 * the state, so setBound() just passes the value on.
 */
#include "ui/member/member_invite_button.h"

#include "core/l10n/app_localizations.h"
#include "ui/member/member_action_glyphs.h"
#include "ui/member/member_invite_actions.h"
#include "ui/routers/page.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/sheet_parts.h"

MemberInviteButton::MemberInviteButton(SharedMember member, Page *page, QWidget *parent)
    : QPushButton(parent)
    , m_actions(new MemberInviteActions(std::move(member), page))
{
    setObjectName(QStringLiteral("memberInviteButton"));
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(16, 16));
    setMinimumHeight(32);
    AppTypography::setRole(this, TextRole::labelStrong);
    connect(this, &QPushButton::clicked, this, [this] {
        // The state is read at the click, not when connecting. The returned task is not awaited;
        // the coroutine goes on by itself after its first wait.
        if (m_actions->isBound())
            m_actions->confirmUnbindWechat();
        else
            m_actions->showInviteActions();
    });
    connect(m_actions, &MemberInviteActions::changed, this, &MemberInviteButton::refresh);
    // The first look must be set by hand, since no changed() has been emitted yet.
    refresh();
}

void MemberInviteButton::setBound(bool bound)
{
    m_actions->setBound(bound);
}

void MemberInviteButton::refresh()
{
    const auto texts = L();
    const AppThemeColors &colors = AppThemeColors::current();
    const bool bound = m_actions->isBound();
    const QColor ink = bound ? colors.success : colors.primaryInk;
    const QColor fill = bound ? SheetParts::withAlpha(colors.success, 0.16) : colors.primarySoft;
    setText(bound ? texts->memberBound() : texts->memberInviteBind());
    setToolTip(bound ? texts->memberBound() : texts->memberInviteActionHint());
    setIcon(QIcon(LineGlyph::pixmap(bound ? &MemberActionGlyphs::checkCircle : &MemberActionGlyphs::link, ink, 16,
                                    devicePixelRatioF())));
    // The radius of 16 is half the minimum height of 32, which gives fully round ends. The hover
    // fill is the ink colour at a slightly higher opacity, 0.24 for a bound student.
    setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 16px;"
                                 " padding: 0 12px; }"
                                 "QPushButton:hover { background: %3; }"
                                 "QPushButton[focusVisible=\"true\"]:focus { border: 2px solid %4; }")
                      .arg(SheetParts::css(fill), SheetParts::css(ink),
                           SheetParts::css(SheetParts::withAlpha(ink, bound ? 0.24 : 0.18)),
                           SheetParts::css(AppTheme::focusRing(AppTheme::isDark()))));
}
#include "moc_member_invite_button.cpp"
