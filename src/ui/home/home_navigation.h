#pragma once

#include <QStringList>
#include <QWidget>

// The tab switcher of the home shell: a rail at the left on wide windows, a bar at the
// bottom on narrow ones. It only shows the index it is given and reports taps.
class HomeNavigation : public QWidget {
    Q_OBJECT
public:
    struct Item {
        QString label;
        QString iconKind;
    };

    HomeNavigation(QList<Item> items, QWidget *parent = nullptr);

    void setRail(bool rail);
    bool isRail() const { return m_rail; }
    void setCurrentIndex(int index);
    int currentIndex() const { return m_current; }
    QRect itemRect(int index) const;
    QSize sizeHint() const override;
    // The item the keyboard is on while the switcher has the focus, else -1.
    // The item with the keyboard's ring: only once the keyboard brought the focus or moved it.
    int focusedItem() const { return hasFocus() && m_focusVisible ? m_focused : -1; }
    int hoveredItem() const { return m_hovered; }

Q_SIGNALS:
    void itemTapped(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    int itemAt(const QPoint &point) const;

    QList<Item> m_items;
    int m_current = 0;
    int m_focused = 0;
    int m_hovered = -1;
    bool m_rail = true;
    bool m_focusVisible = false;
};
