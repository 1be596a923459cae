#pragma once

#include <QDate>
#include <QWidget>

class DateRangePickerController;
class QLabel;
class QPushButton;

// A calendar that edits a DateRangePickerController as the user taps: one day of a month
// grid (six weeks from Sunday), one month of a year grid, or a range of days (a first tap
// starts it, a second ends it). Arrow keys move the cursor, Enter or Space picks it; the
// arrow buttons above turn the month or year.
class DateRangePicker : public QWidget {
    Q_OBJECT
public:
    enum class Mode { day, month, range };

    DateRangePicker(Mode mode, DateRangePickerController &controller, const QDate &today,
                    QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    // The first day of the month shown (day and range), or of the year shown (month).
    QDate shownPage() const { return m_page; }
    // Where a day (or a month's first day) is drawn; empty when it is not on the page.
    QRect cellRect(const QDate &date) const;
    QSize sizeHint() const override;

    void showPrevious();
    void showNext();

Q_SIGNALS:
    void picked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QRect gridRect() const;
    int columns() const;
    int rows() const;
    QDate dateAt(int index) const;
    int indexOf(const QDate &date) const;
    void pick(const QDate &date);
    void moveCursor(int step);
    void updateTitle();

    Mode m_mode;
    DateRangePickerController &m_controller;
    QDate m_today;
    QDate m_page;
    QDate m_cursor;
    bool m_cursorVisible = false;
    QLabel *m_title;
    QPushButton *m_previous;
    QPushButton *m_next;
};
