#pragma once

#include "ui/statistics/statistics_glyphs.h"
#include "ui/theme/statistics_colors.h"

#include "ui/theme/app_typography.h"

#include <QWidget>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// The rounded surface card of the statistics tab, with its header row: an icon in a small
// circle, a bold title with an optional subtitle, and something at the right end.
class StatisticsCard : public QWidget {
    Q_OBJECT
public:
    explicit StatisticsCard(const QString &name, QWidget *parent = nullptr);

    // Whether the card is drawn in the dark theme's colours.
    bool isDark() const;

protected:
    QVBoxLayout *body() const { return m_body; }
    // The header row, added to the body; right may be null.
    QHBoxLayout *addHeader(StatisticsGlyphs::Shape icon, const StatisticsAccent &accent, const QString &title,
                           const QString &subtitle, QWidget *right);
    QLabel *label(const QString &name, const QString &text, TextRole role, TextTone tone);
    // A row of widgets of equal width, added to the body.
    QHBoxLayout *addEqualRow(const QList<QWidget *> &widgets);
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_body;
};
