#pragma once

#include "ui/theme/statistics_colors.h"
#include "ui/widgets/tap_area.h"

// One tappable figure of a statistics card: a name (with a chevron), a large value with its
// small unit on the baseline, shrunk to fit rather than wrapped, and an optional footer.
class StatisticsTile : public TapArea {
    Q_OBJECT
public:
    explicit StatisticsTile(const QString &name, QWidget *parent = nullptr);

    void setColors(const StatisticsTileColors &colors);
    void setTexts(const QString &title, const QString &value, const QString &unit, const QString &footer = {});
    void setChevron(bool chevron);

    QString title() const { return m_title; }
    QString value() const { return m_value; }
    QString unit() const { return m_unit; }
    QString footer() const { return m_footer; }
    const StatisticsTileColors &colors() const { return m_colors; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    StatisticsTileColors m_colors;
    QString m_title;
    QString m_value;
    QString m_unit;
    QString m_footer;
    bool m_chevron = true;
};
