#pragma once

#include <QImage>
#include <QWidget>

// The shared picture of the timetable: the calendar as captured, scaled to the poster's width,
// over the brand footer (download code, icon, name and slogan). Always in its light look.
class SharePoster : public QWidget {
    Q_OBJECT
public:
    SharePoster(QImage calendar, QImage qr, QImage logo, int width, QWidget *parent = nullptr);

    static constexpr QRgb footerColor = 0xFF2563EB;
    int footerHeight() const;
    int calendarHeight() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_calendar;
    QImage m_qr;
    QImage m_logo;
};
