#pragma once

#include <QWidget>

class DurationPickerLogic;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// Shows the duration sheet's presets and custom field; every input goes to the logic.
class DurationPickerBody : public QWidget {
    Q_OBJECT
public:
    explicit DurationPickerBody(DurationPickerLogic *logic, QWidget *parent = nullptr);

private:
    void refresh();

    DurationPickerLogic *m_logic;
    QList<QPushButton *> m_chips;
    QFrame *m_fieldBox;
    QLineEdit *m_field;
    QLabel *m_error;
};
