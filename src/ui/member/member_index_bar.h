#pragma once

#include <QStringList>
#include <QWidget>

// The letters along the list's right edge: "★", "A" to "Z" and "#". Pressing or dragging over
// them picks a letter; release ends the pick.
class MemberIndexBar : public QWidget {
    Q_OBJECT
public:
    explicit MemberIndexBar(QWidget *parent = nullptr);

    static const QStringList &letters();
    QSize sizeHint() const override;
    // The middle of a letter's place, for tests and the hint.
    QPoint centreOf(const QString &letter) const;

Q_SIGNALS:
    void letterPicked(const QString &letter);
    void released();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void pickAt(int y);

    QString m_current;
    bool m_pressed = false;
};
