#pragma once

#include <QStyledItemDelegate>

class QAbstractItemView;
class QCheckBox;

// Rows of a list that tick: the theme's checkbox, drawn by the style as for a QCheckBox, then
// the text at the checkbox's own spacing, cut with an ellipsis (whole in a tooltip). Rows
// without a check state draw as usual. The current row has the theme's focus ring when the
// view marks it as reached by the keyboard (State_KeyboardFocusChange, as TapList does).
class CheckRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CheckRowDelegate(QAbstractItemView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // Where a row's box and text go.
    QRect boxRect(const QRect &row) const;
    QRect textRect(const QRect &row) const;

    static constexpr int sidePadding = 12;

private:
    QStyle *style() const;
    static void paintRing(QPainter *painter, const QRect &row, bool dark);

    // Never shown: it lets the style sheet's checkbox rules apply to the drawing.
    QCheckBox *m_box;
};
