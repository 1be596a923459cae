#pragma once

#include "ui/lesson_table/table_setting_glyph.h"
#include "ui/widgets/tap_area.h"

#include <QFrame>

class QLabel;
class QVBoxLayout;
class ToggleSwitch;

// A row of the settings page that opens an editor: the title, the current value under it and
// a chevron.
class TableSettingRow : public TapArea {
    Q_OBJECT
public:
    TableSettingRow(const QString &title, const QString &name, QWidget *parent = nullptr);
    void setSummary(const QString &summary);
    QString summary() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_summary;
};

// A row with a title, a description and a switch.
class TableSettingSwitchRow : public QWidget {
    Q_OBJECT
public:
    TableSettingSwitchRow(const QString &title, const QString &description, const QString &name,
                          QWidget *parent = nullptr);
    ToggleSwitch *toggle() const { return m_switch; }

private:
    ToggleSwitch *m_switch;
};

// A card of the settings page: an icon and a title, a line, and its rows.
class TableSettingCard : public QFrame {
    Q_OBJECT
public:
    TableSettingCard(TableSettingGlyph::Shape icon, const QString &title, const QString &name,
                     QWidget *parent = nullptr);
    void addRow(QWidget *row);

private:
    QVBoxLayout *m_rows;
};
