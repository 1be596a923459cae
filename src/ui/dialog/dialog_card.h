#pragma once

#include <QColor>
#include <QWidget>

class QHBoxLayout;
class QPushButton;

// The rounded surface card of a centred dialog: at most maxWidth wide, keeping a margin to the
// window's sides, and as high as its layout needs for that width.
class DialogCard : public QWidget {
    Q_OBJECT
public:
    DialogCard(const QString &name, int maxWidth, QWidget *parent = nullptr);
    QSize sizeHint() const override;

    // A dialog button of the given fill and ink, with an optional outline.
    static QPushButton *button(const QString &text, const QColor &fill, const QColor &ink,
                               const QColor &outline, int height, QWidget *parent);

    // A quiet cancel and a filled OK at the right end of a row, named name + "Cancel" and
    // name + "Ok".
    struct CancelOkRow {
        QHBoxLayout *layout;
        QPushButton *cancel;
        QPushButton *ok;
    };
    static CancelOkRow cancelOkRow(const QString &name, int height, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_maxWidth;
};
