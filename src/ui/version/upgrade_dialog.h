#pragma once

#include <QWidget>

class QPushButton;

// The card of the update offer: title, release notes and the buttons. A forced update has
// only the update button.
class UpgradeDialog : public QWidget {
    Q_OBJECT
public:
    UpgradeDialog(const QString &message, bool forced, QWidget *parent = nullptr);
    QSize sizeHint() const override;

Q_SIGNALS:
    void laterClicked();
    void ignoreClicked();
    void updateClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
};
