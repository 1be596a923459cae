/*
 * A button that paints only its blue background and focus ring, while child widgets in a layout
 * show the avatar, the texts and the chevron. The owner switches it between two states, a tutor or
 * signed out, and each setter rewrites the name, subtitle, accessible texts and avatar together,
 * so nothing from the former state stays behind.
 */
#include "ui/lesson_table/drawer_tutor_card.h"

#include "core/l10n/app_localizations.h"
#include "ui/lesson_table/drawer_glyph.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/avatar_view.h"
#include "ui/widgets/elided_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

DrawerTutorCard::DrawerTutorCard(QWidget *parent)
    : QAbstractButton(parent)
    , m_avatar(new AvatarView(avatarSize, this))
    , m_name(new ElidedLabel(QString(), this))
    , m_subtitle(new QLabel(this))
{
    setObjectName(QStringLiteral("drawerTutorCard"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // White on the card's blue, in either theme.
    AvatarView::Look look;
    look.fill = QColor::fromRgbF(1, 1, 1, 0.22);
    look.ring = QColor::fromRgbF(1, 1, 1, 0.45);
    look.ringWidth = 1.5;
    look.shadow = false;
    look.initialWhileLoading = true;
    look.initialWeight = QFont::Bold;
    m_avatar->setLook(look);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 12, 14);
    row->setSpacing(12);
    row->addWidget(m_avatar);
    auto *text = new QVBoxLayout;
    text->setSpacing(3);
    m_name->setObjectName(QStringLiteral("drawerUserName"));
    AppTypography::setRole(m_name, TextRole::nameTitle, TextTone::onImage);
    m_subtitle->setObjectName(QStringLiteral("drawerSubtitle"));
    m_subtitle->setTextFormat(Qt::PlainText);
    // A longer language, or the count being updated, takes a second line rather than cut.
    m_subtitle->setWordWrap(true);
    AppTypography::setRole(m_subtitle, TextRole::small, TextTone::onImageSub);
    // The stretches above and below keep the name and subtitle centred against the avatar, also
    // when the subtitle is hidden.
    text->addStretch(1);
    text->addWidget(m_name);
    text->addWidget(m_subtitle);
    text->addStretch(1);
    row->addLayout(text, 1);
    row->addWidget(new DrawerGlyphLabel(DrawerGlyph::Shape::chevron, Qt::white, 18, this));
    // The children must let the mouse through so that the click reaches the button beneath them.
    // This runs last because it only finds children that already exist; one added later needs the
    // attribute set as well.
    for (QWidget *child : findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DrawerTutorCard::setTutor(const QString &userName, const QString &avatarAddress,
                               std::optional<int> studentCount, bool updating)
{
    const auto texts = L();
    // A name of spaces alone counts as empty, for the shown name and for the avatar's initial.
    const QString name = userName.trimmed();
    m_name->setFullText(name.isEmpty() ? texts->commonTeacher() : name);
    // A missing count is tested first, so the updating flag has no effect without a number to
    // show.
    m_subtitle->setText(!studentCount ? texts->drawerSubtitleCountUnknown()
                        : updating    ? texts->drawerSubtitleUpdating(*studentCount)
                                      : texts->drawerSubtitle(*studentCount));
    // Undoes the hiding in setSignedOut.
    m_subtitle->show();
    // Focus lands on the card, not its labels: it says what they show.
    setAccessibleName(m_name->fullText());
    setAccessibleDescription(m_subtitle->text());
    m_avatar->setSource(avatarAddress,
                        name.isEmpty() ? texts->drawerAvatarFallback() : AvatarView::initialOf(name));
}

void DrawerTutorCard::setSignedOut()
{
    const auto texts = L();
    m_name->setFullText(texts->commonTeacher());
    m_subtitle->clear();
    m_subtitle->hide();
    setAccessibleName(m_name->fullText());
    setAccessibleDescription(QString());
    m_avatar->setSource(QString(), texts->drawerAvatarFallback());
}

QSize DrawerTutorCard::sizeHint() const
{
    // The 28 is the layout's top and bottom margin, 14 each, so the preferred height is 52 + 28 =
    // 80. It has to change together with those margins.
    return QSize(280, avatarSize + 28);
}

void DrawerTutorCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(rect().topLeft(), rect().topRight());
    gradient.setColorAt(0, QColor::fromRgb(0x3B, 0x82, 0xF6));
    gradient.setColorAt(1, QColor::fromRgb(0x25, 0x63, 0xEB));
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 16, 16);
    painter.fillPath(path, gradient);
    // The ring is inset by 2 and its radius is 14 rather than 16, so it runs parallel to the
    // card's corners. It is white because it lies on the blue fill.
    if (hasFocus()) {
        painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.8), 2));
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 14, 14);
    }
}
#include "moc_drawer_tutor_card.cpp"
