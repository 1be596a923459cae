/*
 * Shows one pending booking as a card and reports the tutor's choice on it. The constructor builds
 * the content from top to bottom: avatar, names and badge, a divider, the time and hours rows,
 * then the two buttons. The booking is read only during construction; afterwards the card works
 * from the lesson id and colour it kept. A click emits a signal with that id and changes nothing
 * on the card itself, so its owner carries out the decision and uses setDeciding to block the
 * buttons meanwhile.
 */
#include "ui/booking/booking_card.h"

#include "core/l10n/app_localizations.h"
#include "ui/member_lesson_record/student_lesson_glyphs.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/theme/student_colors.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/glyph_view.h"
#include "ui/widgets/sheet_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace {
constexpr int bookingCardRadius = 12;
// The pending badge keeps these in both themes.
const QColor bookingBadgeInk = QColor::fromRgba(0xFFC77B22);
const QColor bookingBadgeFill = QColor::fromRgba(0xFFFFF7ED);

// The member's initial in the member's colour on a pale disc of it.
class BookingAvatar : public QWidget {
public:
    BookingAvatar(const QString &name, const QColor &color, QWidget *parent)
        : QWidget(parent)
        , m_color(color)
    {
        setObjectName(QStringLiteral("bookingAvatar"));
        setFixedSize(40, 40);
        // Splitting by grapheme keeps an emoji or a letter with combining marks whole, where the
        // first QChar could be half a character. "Anna" gives "A"; an empty name gives "?".
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
        const qsizetype end = graphemes.toNextBoundary();
        m_initial = name.isEmpty() || end <= 0 ? QStringLiteral("?") : name.left(end);
    }
    QString initial() const { return m_initial; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(SheetParts::withAlpha(m_color, 0.15));
        painter.drawEllipse(QRectF(rect()));
        // The pen was off for the disc, so that it has no outline, and is needed again for the
        // letter. The theme is recognised by address: of() has to return the very object dark()
        // returns.
        painter.setPen(StudentColors::letterOnTint(m_color, &AppThemeColors::of(this) == &AppThemeColors::dark()));
        painter.setFont(AppTypography::font(TextRole::bodyStrong, font()));
        painter.drawText(rect(), Qt::AlignCenter, m_initial);
    }

private:
    QColor m_color;
    QString m_initial;
};

// Text from a booking is shown literally, even where it looks like markup.
QLabel *bookingCardLabel(const QString &text, TextRole role, TextTone tone, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    AppTypography::setRole(label, role, tone);
    return label;
}
} // namespace

QColor BookingCard::colorOf(const BookingItem &booking)
{
    // A member without a colour gets the theme's primary one.
    if (!booking.memberColor)
        return AppThemeColors::current().primary;
    // The number is read as AARRGGBB, and the cast keeps its low 32 bits, so -1 and 0xFFFFFFFF are
    // both opaque white. fromRgba also takes the alpha, which the QColor(QRgb) constructor would
    // ignore.
    return QColor::fromRgba(QRgb(quint32(*booking.memberColor)));
}

BookingCard::BookingCard(const BookingItem &booking, QWidget *parent)
    : QWidget(parent)
    , m_lessonId(booking.lessonId)
    , m_memberColor(colorOf(booking))
{
    setObjectName(QStringLiteral("bookingCard"));
    const AppThemeColors &c = AppThemeColors::current();
    const auto texts = L();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(10);

    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(new BookingAvatar(booking.memberName, m_memberColor, this));
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    auto *name = new ElidedLabel(QString(), this);
    name->setObjectName(QStringLiteral("bookingMemberName"));
    name->setFullText(booking.memberName);
    AppTypography::setRole(name, TextRole::bodyStrong, TextTone::primary);
    names->addWidget(name);
    auto *title = new ElidedLabel(QString(), this);
    title->setObjectName(QStringLiteral("bookingLessonTitle"));
    title->setFullText(booking.title);
    AppTypography::setRole(title, TextRole::caption, TextTone::mute);
    names->addWidget(title);
    // The names take all the width left over, which pushes the badge to the right edge.
    head->addLayout(names, 1);
    auto *badge = new QLabel(texts->bookingPending(), this);
    badge->setObjectName(QStringLiteral("bookingBadge"));
    AppTypography::setRole(badge, TextRole::badge);
    // The role is set without a tone because the colour comes from this sheet.
    badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 2px 8px;")
                             .arg(SheetParts::css(bookingBadgeInk), SheetParts::css(bookingBadgeFill)));
    // Without the alignment the badge's fill would stretch to the full height of the row.
    head->addWidget(badge, 0, Qt::AlignTop);
    layout->addLayout(head);

    auto *divider = new QFrame(this);
    AppTheme::setLook(divider, Look::divider);
    layout->addWidget(divider);

    auto *timeRow = new QHBoxLayout;
    timeRow->setSpacing(8);
    timeRow->addWidget(new GlyphView(StudentLessonGlyph::clock(), c.textSub, 16, this));
    timeRow->addWidget(bookingCardLabel(booking.timeStr(), TextRole::bodySmall, TextTone::sub,
                                        QStringLiteral("bookingTime"), this), 1);
    layout->addLayout(timeRow);
    auto *hourRow = new QHBoxLayout;
    hourRow->setSpacing(8);
    hourRow->addWidget(new GlyphView(StudentLessonGlyph::hourglass(), c.textSub, 16, this));
    hourRow->addWidget(bookingCardLabel(texts->bookingLessonHour(booking.hoursText()), TextRole::bodySmall,
                                        TextTone::sub, QStringLiteral("bookingHours"), this), 1);
    layout->addLayout(hourRow);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_reject = new QPushButton(texts->bookingReject(), this);
    m_reject->setObjectName(QStringLiteral("bookingReject"));
    AppTheme::setLook(m_reject, Look::dangerOutlineButton);
    m_confirm = new QPushButton(texts->actionConfirm(), this);
    m_confirm->setObjectName(QStringLiteral("bookingConfirm"));
    AppTheme::setLook(m_confirm, Look::primaryButton);
    // Equal stretch makes the two buttons share the row evenly.
    for (QPushButton *button : {m_reject, m_confirm}) {
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(40);
        buttons->addWidget(button, 1);
    }
    layout->addLayout(buttons);
    // The buttons stay enabled after a click, so until setDeciding(true) is called another click
    // emits again.
    connect(m_reject, &QPushButton::clicked, this, [this] { Q_EMIT rejectRequested(m_lessonId); });
    connect(m_confirm, &QPushButton::clicked, this, [this] { Q_EMIT confirmRequested(m_lessonId); });
}

// Both buttons switch together, so a lesson being confirmed cannot be rejected at the same time.
// Passing false makes them usable again, for instance after a failed request.
void BookingCard::setDeciding(bool deciding)
{
    m_reject->setEnabled(!deciding);
    m_confirm->setEnabled(!deciding);
}

void BookingCard::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    // A pen 1 wide is centred on its path, so the half-pixel inset puts the border on whole pixels
    // inside the widget. On a card 300 wide the path runs from 0.5 to 299.5 and the border covers
    // 0 to 1 and 299 to 300.
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), bookingCardRadius, bookingCardRadius);
    // The fill goes first, since it would otherwise cover the inner half of the border.
    painter.fillPath(outline, c.surface);
    painter.setPen(QPen(c.border, 1));
    painter.drawPath(outline);
}
#include "moc_booking_card.cpp"
