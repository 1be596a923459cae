#pragma once

#include <QList>
#include <QWidget>

class QPushButton;
class ToggleSwitch;

// Whether students may book and how long before a lesson, saved by whoever listens to
// saveRequested.
class BookingSettingSheet : public QWidget {
    Q_OBJECT
public:
    BookingSettingSheet(bool enabled, int minAdvanceMinutes, QWidget *parent = nullptr);

    bool isEnabled() const { return m_enabled; }
    int notice() const { return m_notice; }
    void chooseNotice(int minutes);
    void setSaving(bool saving);
    QSize sizeHint() const override;

Q_SIGNALS:
    void saveRequested(bool enabled, int minAdvanceMinutes);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void sync();

    bool m_enabled;
    int m_notice;
    bool m_saving = false;
    ToggleSwitch *m_switch;
    QList<QPushButton *> m_rows;
    QPushButton *m_save;
};
