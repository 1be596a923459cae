/*
 * Lays out a tappable row and turns a left click or a confirming key into the same clicked()
 * signal, so an owner needs one connection for both. The constructor builds the children and keeps
 * the uncut subtitle; every resize then cuts that kept text again to the label's new width. Hover
 * and keyboard focus are not stored here: event() asks for a repaint when they change, and
 * paintEvent() reads them afresh.
 */
#include "ui/lesson/lesson_detail/lesson_section_tile.h"

#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/focus_ring.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {
// At most two lines, the second cut with an ellipsis.
QString twoLines(const QString &text, const QFont &font, int width)
{
    // Without a width there is nothing to break the text against, so it comes back whole.
    if (width <= 0)
        return text;
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    if (!first.isValid())
        return text;
    first.setLineWidth(width);
    QTextLine second = layout.createLine();
    layout.endLayout();
    // No second line means everything fitted in the first, and the text goes back unchanged.
    if (!second.isValid())
        return text;
    // The first break is the layout's own word wrap. The explicit newline freezes it, and all that
    // follows is squeezed into one elided line.
    const QString head = text.left(first.textLength());
    const QString rest = text.mid(first.textLength());
    return head + u'\n' + QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
}
} // namespace

LessonSectionTile::LessonSectionTile(LessonDetailGlyph::Shape icon, const QString &title,
                                     const QString &subtitle, QWidget *trailing, QWidget *parent)
    : QWidget(parent)
    , m_subtitleText(subtitle)
{
    const AppThemeColors &c = AppThemeColors::current();
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(title);

    auto *titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("tileTitle"));
    titleLabel->setTextFormat(Qt::PlainText);
    AppTypography::setRole(titleLabel, TextRole::bodyMedium, TextTone::primary);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(titleLabel);
    if (!subtitle.isEmpty()) {
        m_subtitle = new QLabel(this);
        m_subtitle->setObjectName(QStringLiteral("tileSubtitle"));
        m_subtitle->setTextFormat(Qt::PlainText);
        AppTypography::setRole(m_subtitle, TextRole::caption, TextTone::sub);
        // Ignored keeps a long subtitle's natural width from widening the tile; the label takes
        // what the row leaves it.
        m_subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_subtitle->setText(subtitle);
        m_subtitle->setToolTip(subtitle);
        texts->addWidget(m_subtitle);
    }

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 12, 12);
    row->setSpacing(12);
    row->addWidget(new LessonDetailGlyph::View(icon, c.textSub, 20, this), 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);
    if (trailing) {
        // The tile owns the trailing widget from here on, whoever created it.
        trailing->setParent(this);
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    row->addWidget(new LessonDetailGlyph::View(LessonDetailGlyph::Shape::chevronRight, c.textMute,
                                               18, this),
                   0, Qt::AlignVCenter);
}

bool LessonSectionTile::hasSubtitle() const
{
    return m_subtitle != nullptr;
}

void LessonSectionTile::elideSubtitle()
{
    // Starts from the kept full text, not the label's own: a text cut once would otherwise stay
    // cut when the tile grows.
    if (m_subtitle)
        m_subtitle->setText(twoLines(m_subtitleText, m_subtitle->font(), m_subtitle->width()));
}

void LessonSectionTile::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    elideSubtitle();
}

bool LessonSectionTile::event(QEvent *event)
{
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave
        || event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        update();
    return QWidget::event(event);
}

void LessonSectionTile::paintEvent(QPaintEvent *)
{
    if (!underMouse() && !FocusRing::shown(this))
        return;
    const AppThemeColors &c = AppThemeColors::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = c.primary;
    fill.setAlphaF(0.06f);
    painter.setBrush(fill);
    painter.setPen(FocusRing::shown(this) ? QPen(c.primary, 1.5) : Qt::NoPen);
    // The 2 px inset leaves room for the pen, which reaches 0.75 px beyond the outline and would
    // be clipped at the widget's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 10, 10);
}

void LessonSectionTile::mouseReleaseEvent(QMouseEvent *event)
{
    // Dragging off the row before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QWidget::mouseReleaseEvent(event);
}

void LessonSectionTile::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
        || event->key() == Qt::Key_Space) {
        // Returning here leaves the event accepted, so the key doesn't travel on to the parent
        // widget.
        Q_EMIT clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}
#include "moc_lesson_section_tile.cpp"
