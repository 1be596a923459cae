#pragma once

#include <QListWidget>

// A list whose enabled rows act as buttons: a click, or Space or Enter on the current row, activates
// it. Up and Down move the current row past disabled ones. The current row is drawn with the
// keyboard's ring (State_KeyboardFocusChange on its item) only while the keyboard drives the
// list, not after a click.
class TapList : public QListWidget {
    Q_OBJECT
public:
    explicit TapList(QWidget *parent = nullptr);

    bool focusVisible() const { return hasFocus() && m_focusVisible; }

Q_SIGNALS:
    void rowActivated(int row);

protected:
    void initViewItemOption(QStyleOptionViewItem *option) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void activate(QListWidgetItem *item);
    void setFocusVisible(bool visible);

    bool m_focusVisible = false;
};
