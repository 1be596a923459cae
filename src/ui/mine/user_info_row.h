#pragma once

#include "ui/widgets/tap_area.h"

#include <QString>

// One row of the user information card: an icon tile, the label, and either the value (cut
// with "…", "-" when empty; a chevron when the row has an action) or a trailing widget at the
// right end. A row with an action takes clicks and the keyboard on its whole width; one
// without is plain.
class UserInfoRow : public TapArea {
    Q_OBJECT
public:
    UserInfoRow(const QString &name, const QString &icon, const QString &label, bool hasAction,
                QWidget *parent = nullptr);

    void setValue(const QString &value);
    // The text shown at the right: the value, or "-".
    QString shownValue() const;
    QString label() const { return m_label; }
    void setTrailing(QWidget *trailing);
    QWidget *trailing() const { return m_trailing; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void placeTrailing();

    QString m_icon;
    QString m_label;
    QString m_value;
    bool m_hasAction;
    QWidget *m_trailing = nullptr;
};
