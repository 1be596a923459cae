#pragma once

#include "ui/lesson_table/table_setting_glyph.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;
class RangeSlider;

// The frame of the timetable settings' sheets: a grip, an icon and a title, the caller's
// controls, and a full-width button at the bottom.
class TableSettingSheet : public QWidget {
    Q_OBJECT
public:
    TableSettingSheet(TableSettingGlyph::Shape icon, const QString &title, const QString &name,
                      const QString &buttonText, QWidget *parent = nullptr);

    QVBoxLayout *body() const { return m_body; }
    QPushButton *button() const { return m_button; }
    QSize sizeHint() const override;

    // The 48-high button of the sheets: white on the primary colour, on the border colour
    // while disabled.
    static QPushButton *fullWidthButton(const QString &text, QWidget *parent);
    // A horizontal slider in the primary colour.
    static void styleSlider(QSlider *slider);
    // Lays out any sheet of the settings: the grip, then the icon, the title (named titleName
    // if given) and any trailing control in a row. The sheet's layout is returned to be filled.
    static QVBoxLayout *frame(QWidget *sheet, TableSettingGlyph::Shape icon, const QString &title,
                              const QString &titleName = {}, QWidget *trailing = nullptr);
    // The sheets' surface with its rounded corners.
    static void paintSurface(QWidget *sheet);

Q_SIGNALS:
    void applyRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_body;
    QPushButton *m_button;
};

// The first and end hour of the day on a range slider over 0..24.
class DayHoursSheet : public TableSettingSheet {
    Q_OBJECT
public:
    DayHoursSheet(int startHour, int endHour, QWidget *parent = nullptr);
    int startHour() const;
    int endHour() const;
    RangeSlider *slider() const { return m_slider; }

private:
    RangeSlider *m_slider;
};

// Auto-fit, or a fixed slot height of 10 to 110.
class CellHeightSheet : public TableSettingSheet {
    Q_OBJECT
public:
    CellHeightSheet(bool autoFill, double height, QWidget *parent = nullptr);
    bool autoFill() const { return m_autoFill; }
    double cellHeight() const { return m_height; }
    QCheckBox *autoFillBox() const { return m_box; }
    QSlider *slider() const { return m_slider; }

private:
    void sync();

    bool m_autoFill;
    double m_height;
    QCheckBox *m_box;
    QWidget *m_custom;
    QLabel *m_value;
    QSlider *m_slider;
};

// The weekdays off, in the order they were ticked.
class RestDaysSheet : public TableSettingSheet {
    Q_OBJECT
public:
    explicit RestDaysSheet(const QList<int> &days, QWidget *parent = nullptr);
    const QList<int> &days() const { return m_days; }

private:
    QList<int> m_days;
};
