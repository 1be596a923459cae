#pragma once

#include "ui/mine/mine_menu_row.h"

#include <QList>
#include <QWidget>

// A rounded card of menu rows with dividers that start past the icon tiles.
class MineMenuCard : public QWidget {
    Q_OBJECT
public:
    // An empty list makes an empty, hidden card.
    explicit MineMenuCard(const QList<MineMenuRow::Config> &rows, QWidget *parent = nullptr);

    QList<MineMenuRow *> rows() const { return m_rows; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<MineMenuRow *> m_rows;
};
