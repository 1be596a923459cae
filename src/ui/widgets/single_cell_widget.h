#pragma once

#include <QWidget>

class CustomCursorWidget;

// One cell of the code input: its digit centred over a 2-pixel underline, primary for the
// current cell, and the blinking cursor while it is current.
class SingleCellWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int cellWidth = 40;
    static constexpr int cellHeight = 45;

    explicit SingleCellWidget(QWidget *parent = nullptr);

    QString digit() const { return m_digit; }
    void setDigit(const QString &digit);
    bool isCurrent() const { return m_current; }
    // A cell that stops showing the cursor ends it; one that starts gets a fresh one.
    void setCurrent(bool isCurrent, bool showCursor);
    CustomCursorWidget *cursor() const { return m_cursor; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_digit;
    bool m_current = false;
    CustomCursorWidget *m_cursor = nullptr;
};
