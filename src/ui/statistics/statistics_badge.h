#pragma once

#include <QColor>
#include <QWidget>

// A short word on a rounded tint, in an ink of its own: a lesson's state, an attendance, a gift.
// Painted rather than a label with a style sheet of its own, which cost each card a style of
// its own to polish.
class StatisticsBadge : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QColor ink;
        QColor fill;
        int radius = 9;
        QMargins padding{8, 2, 8, 2};
    };

    StatisticsBadge(const QString &text, const Look &look, QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    const Look &look() const { return m_look; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    Look m_look;
};
