#pragma once

#include "ui/widgets/tap_area.h"

// The bar above the calendar that tells of bookings waiting for the tutor; hidden without any.
class PendingBookingBanner : public TapArea {
    Q_OBJECT
public:
    explicit PendingBookingBanner(QWidget *parent = nullptr);

    // Plain digits below 100, "99+" from there on.
    static QString countText(int count);

    void setCount(int count);
    int count() const { return m_count; }
    // The whole sentence as shown, for reading aloud and for tests.
    QString message() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_count = 0;
};
