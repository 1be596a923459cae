#pragma once

#include <QFont>
#include <QLabel>
#include <QMargins>
#include <vector>

// A word-wrapped label for a long text. QLabel lays its text out several times for each
// size hint (once at no width at all, one glyph a line) and twice for every height asked;
// this one lays it out only for the widths it is asked about, each once.
class WrappedTextLabel : public QLabel {
    Q_OBJECT
public:
    // The size hint is the text's size at preferredWidth.
    explicit WrappedTextLabel(int preferredWidth, QWidget *parent = nullptr);

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    // Whatever changes the text's height for a width.
    struct Shape {
        QString text;
        QFont font;
        QMargins contents;
        int margin = 0;
        int indent = 0;
        Qt::Alignment alignment;
        bool wrap = true;
        bool operator==(const Shape &) const = default;
    };
    Shape shape() const;

    int m_preferredWidth;
    mutable Shape m_measured;
    mutable std::vector<std::pair<int, int>> m_heights;
};
