/*
 * Keeps the whole text in m_full and shows a cut copy of it, cut afresh from m_full on each new
 * text, resize or font change, so a wider label regains its lost characters.
 */
#include "ui/widgets/elided_label.h"

#include <QEvent>

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString &text)
{
    m_full = text;
    // A tool tip renders anything that looks like HTML; the text may be the server's.
    setToolTip(QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>"));
    setText(text);
    updateGeometry();
    elide();
}

QSize ElidedLabel::sizeHint() const
{
    // Measured on m_full, not on the shown text: a label once cut would otherwise never ask for
    // its room back.
    return QSize(fontMetrics().horizontalAdvance(m_full) + 2, QLabel::sizeHint().height());
}

QSize ElidedLabel::minimumSizeHint() const
{
    return QSize(0, QLabel::minimumSizeHint().height());
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        elide();
}

void ElidedLabel::elide()
{
    if (width() > 0)
        setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width()));
}
#include "moc_elided_label.cpp"
