#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class TapArea;

// The three figures of the month in one rounded box, each tile a button.
class MineStatTiles : public QWidget {
    Q_OBJECT
public:
    static constexpr int tileCount = 3;

    explicit MineStatTiles(const QStringList &captions, QWidget *parent = nullptr);

    // A figure marked updating is shown dimmed, and says so to a screen reader, until its
    // answer comes.
    void setFigures(const QStringList &figures, const QList<bool> &updating = {});
    QString figure(int index) const;
    bool updating(int index) const;
    QString caption(int index) const;
    TapArea *tile(int index) const;

    // A real figure: whole numbers without decimals (3.0 as 3), others in the shortest text
    // that reads back as the same number, unrounded.
    static QString formatFigure(double value);

Q_SIGNALS:
    void tapped(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<TapArea *> m_tiles;
};
