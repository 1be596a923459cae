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

Q_SIGNALS:
    void itemTapped(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QList<Item> m_items;
    int m_current = 0;
    bool m_rail = true;
};
