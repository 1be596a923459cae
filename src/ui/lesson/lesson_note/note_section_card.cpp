/*
 * Stacks a header, a text field, an optional sharing hint and a media strip into one card. The
 * private flag decides between two looks: badge, wider left margin and painted stripe, or the hint
 * below the field. The card handles no edits itself; its owner reaches the field and the strip
 * through the accessors and connects to them.
 */
#include "ui/lesson/lesson_note/note_section_card.h"

#include "core/l10n/app_localizations.h"
#include "ui/lesson/lesson_note/note_media_strip.h"
#include "ui/lesson/lesson_note/note_text_field.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

NoteSectionCard::NoteSectionCard(const Content &content, QWidget *parent)
    : QWidget(parent)
    , m_private(content.isPrivate)
    , m_field(new NoteTextField(content.hint, content.limit, this))
    , m_strip(new NoteMediaStrip(content.key, this))
{
    // The key also names the field and the strip, so it has to differ between cards for them to be
    // found by name.
    setObjectName(QStringLiteral("noteSection_") + content.key);
    AppTheme::setLook(this, Look::card);
    // A QWidget subclass paints its style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(this);
    // The stripe covers x 1 to 5, so 18 leaves 13 between it and the content.
    column->setContentsMargins(m_private ? 18 : 14, 12, 14, 12);
    column->setSpacing(8);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *icon = new QLabel(content.icon, this);
    AppTypography::setRole(icon, TextRole::glyph);
    header->addWidget(icon);
    auto *title = new QLabel(content.title, this);
    title->setObjectName(QStringLiteral("noteSectionTitle"));
    AppTypography::setRole(title, TextRole::labelStrong);
    header->addWidget(title, 1);
    if (m_private) {
        auto *badge = new QLabel(L()->notePrivate(), this);
        badge->setObjectName(QStringLiteral("notePrivateBadge"));
        AppTheme::setLook(badge, Look::warnBadge);
        AppTypography::setRole(badge, TextRole::fine);
        header->addWidget(badge);
    }
    column->addLayout(header);

    m_field->setObjectName(QStringLiteral("noteField_") + content.key);
    column->addWidget(m_field);
    if (!m_private) {
        auto *shared = new QLabel(L()->noteMediaPublicHint(), this);
        shared->setObjectName(QStringLiteral("noteSharedHint"));
        AppTypography::setRole(shared, TextRole::fine, TextTone::mute);
        column->addWidget(shared);
    }
    // Takes no room while it is hidden, which it is until it gets items.
    column->addWidget(m_strip);
}

void NoteSectionCard::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (!m_private)
        return;
    // The memo's stripe, inside the card's rounded edge.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppThemeColors::of(this).border);
    // Runs from 10 below the top to 10 above the bottom: 80 long in a card 100 high. A radius of 2
    // on a width of 4 rounds its ends fully.
    p.drawRoundedRect(QRectF(1, 10, 4, height() - 20), 2, 2);
}
#include "moc_note_section_card.cpp"
