#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// The shared frame of the picker sheets: Cancel, a centred title and Done over the picker.
class PickerFrame : public QWidget {
    Q_OBJECT
public:
    PickerFrame(const QString &title, QWidget *body, int width, QWidget *parent = nullptr);

    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *doneButton() const { return m_done; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void cancelled();
    void confirmed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPushButton *m_cancel;
    QPushButton *m_done;
    int m_width;
};
