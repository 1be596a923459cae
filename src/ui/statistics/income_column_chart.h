#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <utility>

class QVariantAnimation;

// A small grouped column chart: one slot per category, the series' columns side by side in it,
// a value label above each column, the category labels below and the legend under them. The
// value axis is not drawn. Columns answer hover, click and the keyboard (Left/Right, Enter/Space).
class IncomeColumnChart : public QWidget {
    Q_OBJECT
public:
    struct Series {
        QString name;
        QColor colour;
        QList<double> values;
    };

    explicit IncomeColumnChart(QWidget *parent = nullptr);

    // Replaces what is drawn and plays the columns' entry again; range is the hidden value axis.
    void setData(const QStringList &categories, const QList<Series> &series, std::pair<double, double> range);
    // The text a value label shows (and the tooltip's figure).
    void setLabelFormat(std::function<QString(double)> format);

    QStringList seriesNames() const;
    std::pair<double, double> range() const { return m_range; }
    // Value labels, series by series, each in category order.
    QStringList valueLabels() const;
    // Where a column and its value label end up once the entry has played, in widget coordinates.
    QRectF columnRect(int category, int series) const;
    QRectF valueLabelRect(int category, int series) const;
    // The highlighted column (hover or keyboard) as {category, series}; {-1, -1} without one.
    std::pair<int, int> highlighted() const;

Q_SIGNALS:
    void columnActivated(int category, int series);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    struct Layout {
        QRectF plot;
        double baseline = 0;
        QFont labelFont;
        QList<QRectF> columns; // category-major: the order of the columns on screen
        QList<QRectF> labels;  // same order
        QList<QRectF> bands;   // the hover and hit area of each column
    };

    const Layout &layout() const;
    Layout computeLayout(double topPadding) const;
    double valueY(const QRectF &plot, double value) const;
    int columnCount() const;
    int columnAt(QPointF point) const;
    int seriesCount() const { return int(m_series.size()); }
    QString tooltipText(int column) const;
    void setCurrent(int column);
    void showTooltipFor(int column, QPoint globalPos);

    QStringList m_categories;
    QList<Series> m_series;
    std::pair<double, double> m_range{0, 1};
    std::function<QString(double)> m_format;
    int m_current = -1;
    int m_pressed = -1;
    double m_progress = 1;
    QVariantAnimation *m_entry;
    mutable bool m_layoutValid = false;
    mutable Layout m_layout;
};
