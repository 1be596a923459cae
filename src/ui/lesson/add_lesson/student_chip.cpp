/*
 * Draws the pills for chosen students and the one that adds more. A StudentChip derives its ink
 * from the student's colour, lets TintedChip paint the pill, then paints the round badge itself,
 * while the name and close button are real child widgets. AddStudentChip has no children: it
 * measures its label once for a fixed width, paints everything and emits tapped for a click or an
 * activation key.
 */
#include "ui/lesson/add_lesson/student_chip.h"

#include "core/l10n/app_localizations.h"
#include "ui/lesson/lesson_detail/lesson_detail_glyph.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/focus_ring.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QToolButton>

namespace {
constexpr int studentChipChipHeight = 32;
constexpr int studentChipBadge = 22;

bool studentChipIsActivation(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
        || event->key() == Qt::Key_Space;
}

// The events after which AddStudentChip looks different, since its fill depends on hover and its
// border on focus.
bool repaintsOn(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        return true;
    default:
        return false;
    }
}
} // namespace

// Hue, saturation and alpha are kept, so different student colours end up equally light yet still
// distinct.
QColor StudentChip::withLightness(const QColor &color, double lightness)
{
    float h = 0, s = 0, l = 0, a = 0;
    color.toHsl().getHslF(&h, &s, &l, &a);
    return QColor::fromHslF(h, s, float(lightness), a).toRgb();
}

QColor StudentChip::inkFor(const QColor &color, Variant variant, bool dark)
{
    // Only a multiple chip on the dark theme gets the light 0.72; a single chip keeps the dark
    // 0.32 on both themes.
    return withLightness(color, variant == Variant::multiple && dark ? 0.72 : 0.32);
}

QString StudentChip::initialOf(const QString &name)
{
    if (name.isEmpty())
        return {};
    // Cuts at a grapheme boundary, because one visible character can span several UTF-16 units: an
    // "e" followed by a combining accent is returned whole, as two units. If no boundary is found
    // the result is -1, and one unit is taken.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = graphemes.toNextBoundary();
    return name.left(end > 0 ? end : 1);
}

StudentChip::StudentChip(const QString &name, const QColor &color, Variant variant,
                         QWidget *parent)
    : TintedChip(color, inkFor(color, variant, AppTheme::isDark()), {0.14f, 0.22f}, variant == Variant::single,
                 parent)
    , m_name(name)
{
    setObjectName(QStringLiteral("studentChip"));
    setFixedHeight(studentChipChipHeight);
    setAccessibleName(name);
    // Only the single chip is itself a control, so only it joins the tab order.
    if (variant == Variant::single)
        setFocusPolicy(Qt::StrongFocus);

    ElidedLabel *label = addName(name, QStringLiteral("studentChipName"), variant == Variant::single ? 100 : 80);

    auto *remove = new QToolButton(this);
    remove->setObjectName(QStringLiteral("studentChipRemove"));
    remove->setToolTip(name);
    QColor mark = m_ink;
    mark.setAlphaF(0.55f);
    remove->setIcon(LessonDetailGlyph::icon(LessonDetailGlyph::Shape::closeMark, mark, 14));
    remove->setIconSize(QSize(14, 14));
    remove->setFixedSize(22, 22);
    remove->setCursor(Qt::PointingHandCursor);
    remove->setAutoRaise(true);
    connect(remove, &QToolButton::clicked, this, &StudentChip::removeRequested);

    auto *row = new QHBoxLayout(this);
    // 5 + 22 + 6 = 33 pixels on the left stay free for the badge, which paintEvent draws and the
    // layout knows nothing of.
    row->setContentsMargins(5 + studentChipBadge + 6, 0, 4, 0);
    row->setSpacing(2);
    row->addWidget(label);
    row->addWidget(remove);
}

void StudentChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintPill(painter);
    // (32 - 22) / 2 = 5, so the badge has the same gap above, below and on its left.
    const QRectF circle(5, (height() - studentChipBadge) / 2.0, studentChipBadge, studentChipBadge);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(circle);
    const QString initial = initialOf(m_name);
    if (!initial.isEmpty()) {
        painter.setPen(Qt::white);
        painter.setFont(AppTypography::font(TextRole::badge, font()));
        painter.drawText(circle, Qt::AlignCenter, initial);
    }
}

AddStudentChip::AddStudentChip(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("addStudentChip"));
    setFixedHeight(studentChipChipHeight);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(L()->commonAdd());
    const QFontMetrics metrics(AppTypography::font(TextRole::label, font()));
    // Icon inset 12, icon 14 and gap 4 put the text at x = 30, the position paintEvent uses, with
    // 14 left after it. The text rectangle there is width() - 40, 4 pixels more than the measured
    // text, so the label is not cut. Keep both places and the font role in step.
    setFixedWidth(12 + 14 + 4 + metrics.horizontalAdvance(L()->commonAdd()) + 14);
}

bool AddStudentChip::event(QEvent *event)
{
    // Only asks for a repaint; the event still goes to QWidget, which must handle it as usual.
    if (repaintsOn(event))
        update();
    return QWidget::event(event);
}

void AddStudentChip::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = height() / 2.0;
    const bool dark = AppTheme::isDark();
    painter.setPen(QPen(FocusRing::shown(this) ? AppTheme::focusRing(dark) : c.primary, FocusRing::shown(this) ? 2 : 1));
    // A factor below 100 makes darker() lighten, so hovering brightens the pill on the dark theme
    // (80) and slightly darkens it on the light one (106).
    painter.setBrush(underMouse() ? c.primarySoft.darker(dark ? 80 : 106) : c.primarySoft);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    LessonDetailGlyph::paint(painter, LessonDetailGlyph::Shape::plus,
                             QRectF(12, (height() - 14) / 2.0, 14, 14), c.primaryInk, 2);
    painter.setPen(c.primaryInk);
    painter.setFont(AppTypography::font(TextRole::label, font()));
    painter.drawText(QRectF(30, 0, width() - 30 - 10, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     L()->commonAdd());
}

void AddStudentChip::mouseReleaseEvent(QMouseEvent *event)
{
    // Checking the position on release lets the user cancel by dragging off the pill before
    // letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
    QWidget::mouseReleaseEvent(event);
}

void AddStudentChip::keyPressEvent(QKeyEvent *event)
{
    if (studentChipIsActivation(event)) {
        Q_EMIT tapped();
        // Returning here keeps the handled key from reaching the parent widget as well.
        return;
    }
    QWidget::keyPressEvent(event);
}
#include "moc_student_chip.cpp"
