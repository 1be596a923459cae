#include "ui/widgets/wrapped_text_label.h"

#include <QFocusEvent>

#include <QStyle>
#include <QTextOption>
#include <algorithm>
#include <cmath>

WrappedTextLabel::WrappedTextLabel(int preferredWidth, QWidget *parent)
    : QLabel(parent)
    , m_preferredWidth(preferredWidth)
{
    setWordWrap(true);
}

WrappedTextLabel::Shape WrappedTextLabel::shape() const
{
    return {text(), font(), contentsMargins(), margin(), indent(), alignment(), wordWrap(),
            textFormat()};
}

int WrappedTextLabel::heightForWidth(int width) const
{
    Shape now = shape();
    if (!(now == m_measured)) {
        m_measured = std::move(now);
        m_heights.clear();
    }
    const auto known = std::find_if(m_heights.begin(), m_heights.end(),
                                    [width](const auto &entry) { return entry.first == width; });
    if (known != m_heights.end())
        return known->second;
    const int height = isRich() ? richHeightForWidth(width) : QLabel::heightForWidth(width);
    // A layout pass asks about a handful of widths; older ones are not asked again.
    if (m_heights.size() >= 8)
        m_heights.erase(m_heights.begin());
    m_heights.emplace_back(width, height);
    return height;
}

bool WrappedTextLabel::isRich() const
{
    return textFormat() == Qt::RichText
           || (textFormat() == Qt::AutoText && Qt::mightBeRichText(text()));
}

// QLabel's own measure of a document at a width, without setting its document up again.
int WrappedTextLabel::richHeightForWidth(int width) const
{
    if (width < 0 || !wordWrap())
        return QLabel::heightForWidth(width);
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    int hextra = 2 * margin();
    int vextra = hextra;
    int extraIndent = indent();
    if (extraIndent < 0 && frameWidth())
        extraIndent = fontMetrics().horizontalAdvance(u'x') - margin() * 2;
    if (extraIndent > 0) {
        if (align & (Qt::AlignLeft | Qt::AlignRight))
            hextra += extraIndent;
        if (align & (Qt::AlignTop | Qt::AlignBottom))
            vextra += extraIndent;
    }
    const QMargins contents = contentsMargins();
    const int textWidth = qMax(width - hextra - contents.left() - contents.right(), 0);
    if (!m_measure) {
        m_measure = std::make_unique<QTextDocument>();
        m_measure->setUndoRedoEnabled(false);
        m_measure->setDocumentMargin(0);
    }
    // The text comes last: each setting lays the whole document out again.
    QTextOption option = m_measure->defaultTextOption();
    if (option.alignment() != align || option.wrapMode() != QTextOption::WordWrap) {
        option.setAlignment(align);
        option.setWrapMode(QTextOption::WordWrap);
        m_measure->setDefaultTextOption(option);
    }
    if (m_measure->defaultFont() != font())
        m_measure->setDefaultFont(font());
    if (m_measure->textWidth() != textWidth)
        m_measure->setTextWidth(textWidth);
    if (m_measuredText != text()) {
        m_measure->setHtml(text());
        m_measuredText = text();
    }
    const int textHeight = int(std::ceil(m_measure->size().height()));
    return qMax(textHeight + vextra + contents.top() + contents.bottom(), minimumHeight());
}

QSize WrappedTextLabel::sizeHint() const
{
    return {m_preferredWidth, heightForWidth(m_preferredWidth)};
}

QSize WrappedTextLabel::minimumSizeHint() const
{
    // Room for one glyph of one line: the width always comes from the layout around it.
    const int line = fontMetrics().height();
    return {line, line};
}
void WrappedTextLabel::focusInEvent(QFocusEvent *event)
{
    QLabel::focusInEvent(event);
    // Tab lands on the first link (Shift+Tab on the last), which shows the focus; the text
    // itself would be a stop that shows none.
    const Qt::FocusReason reason = event->reason();
    if ((textInteractionFlags() & Qt::LinksAccessibleByKeyboard)
        && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason))
        QLabel::focusNextPrevChild(reason == Qt::TabFocusReason);
}
#include "moc_wrapped_text_label.cpp"
