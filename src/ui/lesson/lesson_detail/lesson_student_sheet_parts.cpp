/*
 * Custom-painted widgets from which a sheet about one student is built. The state setters store
 * what they are given and call update(), and the paint handlers work out positions and colours
 * from that state, the current size and the theme. The two-way controls do not switch themselves
 * on a click or key: they emit chosen and keep showing the old state until the owner answers with
 * setState. Tappable pieces draw their own face first and call paintInteraction last, so that its
 * feedback lies over the content.
 */
#include "ui/lesson/lesson_detail/lesson_student_sheet_parts.h"

#include "core/l10n/app_localizations.h"
#include "ui/lesson/lesson_detail/lesson_detail_glyph.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/theme/student_colors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <algorithm>

namespace LessonStudentSheetParts {
namespace {
// Works on its own copy, so a theme colour passed in stays unchanged. The given alpha replaces the
// colour's own; the two are not multiplied.
QColor studentSheetPartsWithAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// Key_Return is the main key and Key_Enter the one on the keypad, so both have to be listed beside
// Space.
bool studentSheetPartsIsActivation(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
}
} // namespace

TintBand::TintBand(QWidget *parent)
    : QWidget(parent)
{
}

void TintBand::setTint(const QColor &color, qreal opacity, qreal radius)
{
    // The opacity goes into the fill colour and not into the widget, so child widgets on the band
    // stay fully opaque.
    m_fill = studentSheetPartsWithAlpha(color, opacity);
    m_radius = radius;
    update();
}

void TintBand::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.fillPath(path, m_fill);
}

StatusDisc::StatusDisc(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(36, 36);
}

void StatusDisc::setState(const QColor &color, bool signedIn)
{
    m_color = color;
    m_signedIn = signedIn;
    update();
}

void StatusDisc::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(QRectF(rect()));
    // The 20 px glyph box starts at 8, which centres it in the fixed 36 px disc (8 + 20 + 8).
    // Change one of these numbers and the others must follow.
    LessonDetailGlyph::paint(painter,
                             m_signedIn ? LessonDetailGlyph::Shape::checkCircle
                                        : LessonDetailGlyph::Shape::crossCircle,
                             QRectF(8, 8, 20, 20), AppTheme::onPrimary(AppTheme::isDark()), 2);
}

// The order of the two texts is a rule of the class: index 0 is signed in and the left segment,
// index 1 is absent and the right one. setState, segment and paintEvent all count on it.
SignSwitch::SignSwitch(QString signedInText, QString absentText, QWidget *parent)
    : TapArea(parent)
    , m_texts{std::move(signedInText), std::move(absentText)}
{
    setObjectName(QStringLiteral("signSwitch"));
    setFixedHeight(32);
}

void SignSwitch::setState(bool signedIn, const QColor &accent)
{
    m_signedIn = signedIn;
    m_accent = accent;
    // The accessible name is the text of the current state, not of what a tap would do, so it has
    // to be renewed with each change.
    setAccessibleName(m_texts[signedIn ? 0 : 1]);
    update();
}

QSize SignSwitch::sizeHint() const
{
    // Both segments get the same width, so the wider text decides. With texts of 40 and 52 px the
    // hint is 2 * (52 + 20) + 4 = 148: 10 px on each side of a text, and a 2 px rim at both ends.
    // It measures with the font that paintEvent uses.
    const QFontMetrics metrics(AppTypography::font(TextRole::captionStrong, font()));
    const int widest = std::max(metrics.horizontalAdvance(m_texts[0]), metrics.horizontalAdvance(m_texts[1]));
    return QSize(2 * (widest + 20) + 4, 32);
}

QRectF SignSwitch::segment(int index) const
{
    // At a width of 148 each half is 72 px, so the segments run from 2 to 74 and from 74 to 146.
    const qreal half = (width() - 4) / 2.0;
    return QRectF(2 + index * half, 2, half, height() - 4);
}

void SignSwitch::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = height() / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(c.surface);
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    painter.setFont(AppTypography::font(TextRole::captionStrong, font()));
    for (int index = 0; index < 2; ++index) {
        // True for exactly one index: signed in matches index 0, and when absent, index 1 gives
        // false == false.
        const bool on = (index == 0) == m_signedIn;
        const QRectF r = segment(index);
        if (on) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_accent);
            painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        }
        // White on the light theme; on the dark one the accents are bright and take dark ink.
        painter.setPen(on ? AppTheme::onPrimary(AppTheme::isDark()) : c.textSub);
        painter.drawText(r, Qt::AlignCenter, m_texts[index]);
    }
    paintInteraction(painter, QRectF(rect()), radius, c.textPrimary);
}

void SignSwitch::mouseReleaseEvent(QMouseEvent *event)
{
    // Tested before the base handler runs, while the signal goes out after it, so TapArea has
    // finished with the release by the time a slot reacts. A press that is dragged off the widget
    // chooses nothing.
    const bool inside = rect().contains(event->position().toPoint());
    TapArea::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && inside)
        Q_EMIT chosen(segment(0).contains(event->position()));
}

void SignSwitch::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right || studentSheetPartsIsActivation(event)) {
        // The arrows follow the layout and name a side outright, Left for signed in and Right for
        // absent, whatever is set now. Return, Enter and Space flip the current state instead. The
        // signal is also sent when the side named is already in effect.
        Q_EMIT chosen(event->key() == Qt::Key_Left ? true : event->key() == Qt::Key_Right ? false : !m_signedIn);
        return;
    }
    // Goes straight to QWidget, past TapArea; QWidget ignores keys it has no use for, so they
    // travel on to the parent.
    QWidget::keyPressEvent(event);
}

BillingToggle::BillingToggle(QWidget *parent)
    : TapArea(parent)
    , m_slide(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("billingToggle"));
    setFixedHeight(64);
    m_slide->setDuration(slideMs);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    // Only the drawn thumb position follows the animation. m_value already holds the new choice
    // while the thumb is still on its way.
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_thumb = value.toDouble();
        update();
    });
}

void BillingToggle::setState(int value, bool subscriptionEnabled, const QString &hoursSubtitle)
{
    // Positions run against the values: subscription is value 1 but lies left at 0, lesson hours
    // are value 0 and lie right at 1.
    const qreal target = value == 1 ? 0 : 1;
    const bool moved = value != m_value;
    m_value = value;
    m_subscriptionEnabled = subscriptionEnabled;
    m_hoursSubtitle = hoursSubtitle;
    if (moved && isVisible()) {
        m_slide->stop();
        // Starts from where the thumb is drawn now, so a change in mid-slide, say at 0.4, turns
        // round without a jump.
        m_slide->setStartValue(m_thumb);
        m_slide->setEndValue(target);
        m_slide->start();
    } else if (m_slide->state() != QAbstractAnimation::Running) {
        // Reached when the value is unchanged or the widget is hidden: with no slide running, the
        // thumb is put in its place at once. A running slide is left alone, otherwise a call that
        // only brings a new subtitle would cut it short.
        m_thumb = target;
    }
    update();
}

QSize BillingToggle::sizeHint() const
{
    return QSize(320, 64);
}

QRectF BillingToggle::segmentRect(int value) const
{
    // At a width of 320 each half is 156 px: subscription runs from 4 to 160, lesson hours from
    // 160 to 316.
    const qreal half = (width() - 8) / 2.0;
    return QRectF(4 + (value == 1 ? 0 : half), 4, half, height() - 8);
}

void BillingToggle::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(c.surface2);
    painter.drawRoundedRect(QRectF(rect()), 14, 14);

    const qreal half = (width() - 8) / 2.0;
    // Must agree with segmentRect at both ends: at 320 px, m_thumb 0 gives x = 4, 1 gives 160, and
    // 0.5 in mid-slide gives 82.
    const QRectF thumb(4 + m_thumb * half, 4, half, height() - 8);
    // The shadow is the thumb's own shape one pixel lower, so it has to be painted before the
    // thumb that lies over it.
    painter.setBrush(studentSheetPartsWithAlpha(c.shadow, 0.18));
    painter.drawRoundedRect(thumb.translated(0, 1), 11, 11);
    painter.setBrush(c.surface);
    painter.drawRoundedRect(thumb, 11, 11);

    const QFont titleFont = AppTypography::font(TextRole::bodySmall, font());
    QFont selectedTitle = AppTypography::font(TextRole::labelStrong, font());
    const QFont subtitleFont = AppTypography::font(TextRole::small, font());
    const auto texts = L();
    for (int value : {1, 0}) {
        const QRectF r = segmentRect(value);
        const bool enabled = value == 0 || m_subscriptionEnabled;
        const bool selected = value == m_value;
        const QString title = value == 1 ? texts->statSubscriptionBilling() : texts->commonLessonHour();
        const QString subtitle = value == 1 ? texts->lessonBillingNoDeduction() : m_hoursSubtitle;
        painter.setFont(selected ? selectedTitle : titleFont);
        // Disabled wins over selected: a subscription side that is chosen but not available is
        // muted, though it keeps the strong title font.
        painter.setPen(!enabled ? c.textMute : selected ? c.primary : c.textSub);
        // Taken from the font just set, because the selected title is measured and elided in a
        // different face from the other one.
        const QFontMetrics titleMetrics(painter.font());
        // At the fixed height of 64 the segment runs from 4 to 60. The title box covers 10 to 34
        // and is filled from the bottom, the subtitle box covers 34 to 54 and is filled from the
        // top, so the two lines meet at 34 without overlapping.
        painter.drawText(QRectF(r.left() + 8, r.top() + 6, r.width() - 16, r.height() / 2 - 4),
                         Qt::AlignHCenter | Qt::AlignBottom,
                         titleMetrics.elidedText(title, Qt::ElideRight, int(r.width() - 16)));
        painter.setFont(subtitleFont);
        painter.setPen(selected && enabled ? c.primary : c.textMute);
        const QFontMetrics subMetrics(subtitleFont);
        painter.drawText(QRectF(r.left() + 8, r.center().y() + 2, r.width() - 16, r.height() / 2 - 8),
                         Qt::AlignHCenter | Qt::AlignTop,
                         subMetrics.elidedText(subtitle, Qt::ElideRight, int(r.width() - 16)));
    }
    paintInteraction(painter, QRectF(rect()), 14, c.textPrimary);
}

void BillingToggle::mouseReleaseEvent(QMouseEvent *event)
{
    const bool inside = rect().contains(event->position().toPoint());
    TapArea::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !inside)
        return;
    // Picking the side that is already set still emits. A click on the disabled subscription side
    // ends without a signal.
    const int value = segmentRect(1).contains(event->position()) ? 1 : 0;
    if (value == 1 && !m_subscriptionEnabled)
        return;
    Q_EMIT chosen(value);
}

void BillingToggle::keyPressEvent(QKeyEvent *event)
{
    // Stays -1 for keys this control does not use; those go on to QWidget below.
    int value = -1;
    if (event->key() == Qt::Key_Left)
        value = 1;
    else if (event->key() == Qt::Key_Right)
        value = 0;
    else if (studentSheetPartsIsActivation(event))
        value = m_value == 1 ? 0 : 1;
    if (value < 0)
        return QWidget::keyPressEvent(event);
    // The key counts as handled even though nothing is emitted, so it does not wander on to the
    // parent.
    if (value == 1 && !m_subscriptionEnabled)
        return;
    Q_EMIT chosen(value);
}

ReasonChip::ReasonChip(QString emoji, QString label, QWidget *parent)
    : TapArea(parent)
    , m_emoji(std::move(emoji))
    , m_label(std::move(label))
{
    setFixedHeight(36);
    // Reads the member, because the parameter has been moved from by now. The emoji is left out of
    // the name.
    setAccessibleName(m_label);
}

void ReasonChip::setSelected(bool selected)
{
    m_selected = selected;
    // Selection changes the width through the stronger font and the check, so the layout must ask
    // for sizeHint again; update() alone would leave the old width.
    updateGeometry();
    update();
}

QSize ReasonChip::sizeHint() const
{
    const QFontMetrics metrics(AppTypography::font(m_selected ? TextRole::labelStrong : TextRole::label, font()));
    const int check = m_selected ? 18 : 0;
    // Left margin 12, emoji 20 and gap 6 make the 38 at which paintEvent starts the label. A 60 px
    // label needs 38 + 60 + 12 = 110; selected, at 63 px in the strong font, it needs 38 + 63 + 18
    // + 12 = 131.
    return QSize(12 + 20 + 6 + metrics.horizontalAdvance(m_label) + check + 12, 36);
}

void ReasonChip::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the 1 px outline on whole pixels and keeps it inside the widget.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(m_selected ? c.warn : c.border, 1));
    painter.setBrush(m_selected ? studentSheetPartsWithAlpha(c.warn, 0.14) : c.surface);
    painter.drawRoundedRect(shape, 18, 18);
    // The colour emoji face first: a text face may hold a plain outline of the same sign.
    QFont emoji = AppTypography::font(TextRole::bodySmall, font());
    emoji.setFamilies(QStringList{QStringLiteral("Noto Color Emoji")} + emoji.families());
    painter.setPen(c.textPrimary);
    painter.setFont(emoji);
    painter.drawText(QRectF(12, 0, 20, height()), Qt::AlignCenter, m_emoji);
    painter.setFont(AppTypography::font(m_selected ? TextRole::labelStrong : TextRole::label, font()));
    painter.setPen(m_selected ? c.warn : c.textSub);
    // Room for the 14 px check and a 4 px gap, the same 18 as in sizeHint. In a 131 px chip the
    // label covers 38 to 101 and the check 105 to 119.
    const qreal checkRoom = m_selected ? 18 : 0;
    painter.drawText(QRectF(38, 0, width() - 38 - 12 - checkRoom, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     m_label);
    if (m_selected)
        LessonDetailGlyph::paint(painter, LessonDetailGlyph::Shape::check,
                                 QRectF(width() - 12 - 14, (height() - 14) / 2.0, 14, 14), c.warn, 2);
    paintInteraction(painter, shape, 18, c.textPrimary);
}

StepperButton::StepperButton(Kind kind, QWidget *parent)
    : TapArea(parent)
    , m_kind(kind)
{
    setFixedSize(40, 40);
    setAccessibleName(kind == Kind::minus ? QStringLiteral("-") : QStringLiteral("+"));
}

// Disabling the widget is what stops mouse and key input; m_offered is kept beside it for the ink
// of the minus.
void StepperButton::setOffered(bool offered)
{
    m_offered = offered;
    setEnabled(offered);
    setCursor(offered ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void StepperButton::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 1.5 px outline reaches 0.75 px beyond the disc, so one pixel of inset keeps it from
    // being cut off.
    const QRectF disc = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor ink;
    if (m_kind == Kind::plus) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(c.primary);
        ink = AppTheme::onPrimary(AppTheme::isDark());
    } else {
        painter.setPen(QPen(c.border, 1.5));
        painter.setBrush(c.surface);
        ink = m_offered ? c.textPrimary : c.textMute;
    }
    painter.drawEllipse(disc);
    painter.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap));
    const QPointF centre = disc.center();
    painter.drawLine(centre - QPointF(7, 0), centre + QPointF(7, 0));
    if (m_kind == Kind::plus)
        painter.drawLine(centre - QPointF(0, 7), centre + QPointF(0, 7));
    paintInteraction(painter, disc, disc.height() / 2, c.textPrimary);
}

LimitBar::LimitBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("limitProgress"));
    setFixedHeight(6);
}

void LimitBar::setUse(qint64 used, qint64 limit)
{
    // A limit below 1 gives an empty bar and avoids dividing by zero. The clamp keeps overuse at a
    // full bar: 12 of 10 gives 1.0, not 1.2.
    m_share = limit >= 1 ? std::clamp(double(used) / double(limit), 0.0, 1.0) : 0.0;
    // White while more than one unit is left, amber from the last one on: with a limit of 10, 8
    // used is white and 9 is amber.
    m_fill = limit - used > 1 ? QColor(Qt::white) : QColor::fromRgba(amber);
    update();
}

void LimitBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal radius = height() / 2.0;
    painter.setBrush(QColor(255, 255, 255, 64));
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    if (m_share > 0) {
        painter.setBrush(m_fill);
        painter.drawRoundedRect(QRectF(0, 0, width() * m_share, height()), radius, radius);
    }
}

PrimaryCard::PrimaryCard(bool withDisc, QWidget *parent)
    : QWidget(parent)
    , m_withDisc(withDisc)
{
}

void PrimaryCard::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 16, 16);
    painter.fillPath(card, c.primary);
    if (m_withDisc) {
        // The disc reaches past the card, at a width of 300 from x = 204 to 348 and from y = -64
        // to 80, so the clip is needed to hold it within the rounded corner.
        painter.setClipPath(card);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 26));
        painter.drawEllipse(QPointF(width() - 24, 8), 72, 72);
    }
}

InitialDisc::InitialDisc(const QString &initial, const QColor &base, int diameter, QWidget *parent)
    : QWidget(parent)
    , m_initial(initial)
    , m_base(base)
{
    setObjectName(QStringLiteral("studentAvatar"));
    setFixedSize(diameter, diameter);
    // Clicks on the avatar pass to the widget beneath it, so it leaves no dead spot there.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void InitialDisc::paintEvent(QPaintEvent *)
{
    // Dark mode is recognised by the address of the palette object, not by comparing colours, so
    // it depends on of() handing out the very object that dark() returns.
    const InkOnGround colors = StudentColors::avatar(m_base, &AppThemeColors::of(this) == &AppThemeColors::dark());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.ground);
    painter.drawEllipse(QRectF(rect()));
    painter.setPen(colors.ink);
    painter.setFont(AppTypography::font(TextRole::cardTitle, font()));
    painter.drawText(QRectF(rect()), Qt::AlignCenter, m_initial);
}

ProfileArea::ProfileArea(QWidget *parent)
    : TapArea(parent)
{
    setObjectName(QStringLiteral("studentProfile"));
}

// Has no face of its own; only the interaction feedback is drawn here.
void ProfileArea::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintInteraction(painter, QRectF(rect()), 12, AppThemeColors::of(this).textPrimary);
}

RemoveButton::RemoveButton(QWidget *parent)
    : TapArea(parent)
{
    setObjectName(QStringLiteral("studentSheetRemove"));
    setFixedSize(40, 40);
}

void RemoveButton::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(studentSheetPartsWithAlpha(c.danger, 0.12));
    painter.drawEllipse(QRectF(rect()));
    LessonDetailGlyph::paint(painter, LessonDetailGlyph::Shape::bin, QRectF(10, 10, 20, 20), c.danger, 1.8);
    // Feedback takes the danger colour here, in keeping with the tint and the bin.
    paintInteraction(painter, QRectF(rect()), width() / 2.0, c.danger);
}
} // namespace LessonStudentSheetParts
#include "moc_lesson_student_sheet_parts.cpp"
