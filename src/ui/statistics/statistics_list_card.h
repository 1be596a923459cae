#pragma once

#include "ui/theme/app_typography.h"
#include "ui/widgets/tap_area.h"

#include <QColor>

class QLabel;

// A card of the statistics lists on the surface with a hairline border; tappable as a whole
// when the list opens something from it. An accent, when valid, is a strip down its left edge.
class StatisticsListCard : public TapArea {
    Q_OBJECT
public:
    explicit StatisticsListCard(bool tappable, QWidget *parent = nullptr);
    void setAccent(const QColor &accent, int width);

    // A plain-text label of the lists (outside text is never read as markup).
    static QLabel *label(const QString &text, TextRole role, TextTone tone, const QString &objectName = {},
                         QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_tappable;
    QColor m_accent;
    int m_accentWidth = 0;
};
