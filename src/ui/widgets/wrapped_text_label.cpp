#include "ui/widgets/wrapped_text_label.h"

#include <algorithm>

WrappedTextLabel::WrappedTextLabel(int preferredWidth, QWidget *parent)
    : QLabel(parent)
    , m_preferredWidth(preferredWidth)
{
    setWordWrap(true);
}

WrappedTextLabel::Shape WrappedTextLabel::shape() const
{
    return {text(), font(), contentsMargins(), margin(), indent(), alignment(), wordWrap()};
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
    const int height = QLabel::heightForWidth(width);
    // A layout pass asks about a handful of widths; older ones are not asked again.
    if (m_heights.size() >= 8)
        m_heights.erase(m_heights.begin());
    m_heights.emplace_back(width, height);
    return height;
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
#include "moc_wrapped_text_label.cpp"
