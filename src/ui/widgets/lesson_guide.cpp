/*
 * Lays a child widget over the host's whole window and leads through a list of steps, painting a
 * dark scrim with a hole round the current step's target and a text bubble near it. The current
 * step lives in m_index: clicks and keys reach next(), which raises it and asks for a repaint, and
 * painting looks up target, title and text afresh. Once the index passes the last step, the
 * overlay hides and deletes itself.
 */
#include "ui/widgets/lesson_guide.h"

#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

LessonGuide *LessonGuide::start(QWidget *host, QList<Step> steps)
{
    // Callers get a null pointer when there is no host or nothing to show.
    if (!host || steps.isEmpty())
        return nullptr;
    // The window owns the guide as its parent, and the guide also deletes itself at the end of the
    // tour, so a returned pointer can go stale.
    auto *guide = new LessonGuide(host->window(), std::move(steps));
    guide->show();
    guide->raise();
    guide->setFocus();
    return guide;
}

LessonGuide::LessonGuide(QWidget *window, QList<Step> steps)
    : QWidget(window)
    , m_steps(std::move(steps))
{
    setObjectName(QStringLiteral("lessonGuide"));
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(window->rect());
    // A child widget does not follow its parent's size, so eventFilter() watches the window for
    // resizes.
    window->installEventFilter(this);
}

QString LessonGuide::stepText() const
{
    // value() gives a default Step for an index past the end, so the text is empty once the tour
    // is over.
    return m_steps.value(m_index).text;
}

QString LessonGuide::stepTitle() const
{
    return m_steps.value(m_index).title;
}

bool LessonGuide::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

QRect LessonGuide::targetRect() const
{
    const QWidget *target = m_steps.value(m_index).target;
    // The QPointer turns null when the target is destroyed; a hidden or missing target gives an
    // empty rectangle, which makes paintEvent() leave out the hole and centre the bubble.
    if (!target || !target->isVisible())
        return {};
    return QRect(target->mapTo(parentWidget(), QPoint(0, 0)), target->size()).adjusted(-4, -4, 4, 4);
}

void LessonGuide::next()
{
    ++m_index;
    if (m_index >= m_steps.size()) {
        // Deletion is deferred because this runs inside the widget's own event handler; hiding
        // takes the overlay away at once.
        deleteLater();
        hide();
        return;
    }
    update();
}

void LessonGuide::mousePressEvent(QMouseEvent *)
{
    next();
}

void LessonGuide::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Jumping to the end lets next() take its closing branch whatever the current step.
        m_index = int(m_steps.size());
        next();
        return;
    }
    next();
}

void LessonGuide::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect target = targetRect();
    QPainterPath scrim;
    scrim.addRect(QRectF(rect()));
    if (!target.isEmpty()) {
        QPainterPath hole;
        hole.addRoundedRect(QRectF(target), 12, 12);
        scrim = scrim.subtracted(hole);
    }
    painter.fillPath(scrim, QColor(0, 0, 0, 150));

    const QFont font = AppTypography::font(TextRole::bodyMedium, this->font());
    const QFont titleFont = AppTypography::font(TextRole::sheetTitle, this->font());
    const int bubbleWidth = qMin(320, width() - 32);
    const QRect textBounds = QFontMetrics(font).boundingRect(QRect(0, 0, bubbleWidth - 32, 1000),
                                                             Qt::TextWordWrap, stepText());
    const QString title = stepTitle();
    const QRect titleBounds = title.isEmpty()
        ? QRect()
        : QFontMetrics(titleFont).boundingRect(QRect(0, 0, bubbleWidth - 32, 1000), Qt::TextWordWrap, title);
    const int titleHeight = title.isEmpty() ? 0 : titleBounds.height() + 8;
    // The 28 is the 14-pixel padding above and below that inner takes off again; likewise the 32
    // in the text width is 16 on each side.
    const int bubbleHeight = titleHeight + textBounds.height() + 28;
    const QPoint anchor = target.isEmpty() ? rect().center() : target.center();
    // With a height of 600 and a bubble of 100, a target ending at 400 gives 512 and the bubble
    // goes below; one ending at 500 gives 612 and it goes above.
    const bool below = target.isEmpty() || target.bottom() + 12 + bubbleHeight < height();
    const int top = target.isEmpty() ? anchor.y() - bubbleHeight / 2
                                     : (below ? target.bottom() + 12 : target.top() - 12 - bubbleHeight);
    // The bounds cannot cross in a narrow window: at a width of 300 the bubble is 268 wide and
    // both limits are 16.
    const int left = qBound(16, anchor.x() - bubbleWidth / 2, width() - 16 - bubbleWidth);
    const QRect bubble(left, top, bubbleWidth, bubbleHeight);
    QPainterPath card;
    card.addRoundedRect(QRectF(bubble), 12, 12);
    painter.fillPath(card, c.surface);
    painter.setPen(c.textPrimary);
    const QRect inner = bubble.adjusted(16, 14, -16, -14);
    if (!title.isEmpty()) {
        painter.setFont(titleFont);
        painter.drawText(QRect(inner.topLeft(), QSize(inner.width(), titleBounds.height())),
                         Qt::TextWordWrap | Qt::AlignLeft, title);
    }
    painter.setFont(font);
    painter.drawText(inner.adjusted(0, titleHeight, 0, 0), Qt::TextWordWrap | Qt::AlignLeft, stepText());
}
#include "moc_lesson_guide.cpp"
