#pragma once

#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QTextDocument>
#include <memory>
#include <optional>
#include <vector>

// A word-wrapped label for a long text. QLabel lays its text out several times for each
// size hint (once at no width at all, one glyph a line) and twice for every height asked,
// a rich text three times more to set its document up; this one lays it out only for the
// widths it is asked about, each once (a rich text in a document of its own).
class WrappedTextLabel : public QLabel {
    Q_OBJECT
public:
    // The size hint is the text's size at preferredWidth.
    explicit WrappedTextLabel(int preferredWidth, QWidget *parent = nullptr);

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void focusInEvent(QFocusEvent *event) override;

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
        Qt::TextFormat format = Qt::AutoText;
        bool operator==(const Shape &) const = default;
    };
    Shape shape() const;
    bool isRich() const;
    int richHeightForWidth(int width) const;

    int m_preferredWidth;
    mutable Shape m_measured;
    mutable std::vector<std::pair<int, int>> m_heights;
    // Set up as QLabel sets up its own document, once rather than for every height.
    mutable std::unique_ptr<QTextDocument> m_measure;
    mutable std::optional<QString> m_measuredText;
};
