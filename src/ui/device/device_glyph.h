#pragma once

#include <QColor>
#include <QIcon>
#include <QWidget>

// The small line icons of the device screens, on a 24-unit grid.
class QPainter;

class DeviceGlyph : public QWidget {
public:
    enum class Shape { computer, phone, signOut, devices, power, refresh };

    DeviceGlyph(Shape shape, QColor color, QWidget *parent = nullptr, int size = 24);

    // Computers for Windows, macOS and Linux, phones for everything else.
    static Shape forPlatform(const QString &platform);
    // The same drawing for a button.
    static QIcon icon(Shape shape, const QColor &color, int size);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static void draw(QPainter &painter, Shape shape, const QColor &color, qreal scale);

    Shape m_shape;
    QColor m_color;
};
