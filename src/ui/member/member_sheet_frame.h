#pragma once

#include <QDate>
#include <QPushButton>
#include <QWidget>

class MemberDateField;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

// The frame of a student's bottom sheets (the plan and the pause): a surface with round top
// corners, a grip, a title and a scrolling column, and the pieces those sheets share.
class MemberSheetFrame : public QWidget {
    Q_OBJECT
public:
    MemberSheetFrame(const QString &title, const QString &objectName, QWidget *parent = nullptr);

    // The column to fill, inside the scroll area.
    QVBoxLayout *column() const { return m_column; }
    QSize sizeHint() const override;

    QLabel *sectionLabel(const QString &text);
    // A date field named objectName under its label, as a column of row.
    MemberDateField *addDateColumn(QHBoxLayout *row, const QString &label, const QString &objectName);
    // A one-line input; a number input keeps only the leading digits with at most one point.
    QLineEdit *input(const QString &hint, bool number, const QString &objectName);
    QPushButton *confirmButton(const QString &text, const QString &objectName);
    // A choice among a row of chips; white on the primary colour while selected.
    static QPushButton *choiceChip(const QString &text, const QString &objectName, QWidget *parent);
    static void setChipSelected(QPushButton *chip, bool selected);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QScrollArea *m_scroll;
    QWidget *m_content;
    QVBoxLayout *m_column;
};

// A date under its label; muted and inert while it cannot be tapped.
class MemberDateField : public QPushButton {
    Q_OBJECT
public:
    MemberDateField(const QString &objectName, QWidget *parent = nullptr);
    void setDate(const QDate &day);
    void setTappable(bool tappable);
    QDate date() const { return m_date; }

private:
    void restyle();
    QDate m_date;
};
