#pragma once

#include <QStringList>
#include <QWidget>
#include <optional>

// A vertical wheel of values with the current one in the middle band. Mouse wheel, drag and
// the arrow keys turn it.
class WheelPicker : public QWidget {
    Q_OBJECT
public:
    explicit WheelPicker(QStringList values, QWidget *parent = nullptr);

    int currentIndex() const { return m_index; }
    void setCurrentIndex(int index);
    QString currentText() const { return m_values.value(m_index); }
    QSize sizeHint() const override;

Q_SIGNALS:
    // Only for turns by the user.
    void turned(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void turnBy(int steps);

    QStringList m_values;
    int m_index = 0;
    int m_wheelRemainder = 0;
    std::optional<int> m_dragStartY;
    int m_dragStartIndex = 0;
};
