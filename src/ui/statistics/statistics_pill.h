#pragma once

#include "ui/theme/app_typography.h"
#include "ui/widgets/tap_area.h"

#include <QList>

// A tappable rounded pill of a statistics card: runs of text in one ink (each in its own
// type and strength) on a tint, optionally followed by a small forward arrow.
class StatisticsPill : public TapArea {
    Q_OBJECT
public:
    struct Run {
        QString text;
        TextRole role = TextRole::small;
        qreal alpha = 1.0;
    };

    StatisticsPill(const QString &name, QList<Run> runs, bool arrow, QWidget *parent = nullptr);
    void setInk(const QColor &ink, const QColor &background);

    // What the pill reads, its runs joined.
    QString text() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<Run> m_runs;
    bool m_arrow;
    QColor m_ink;
    QColor m_background;
};
