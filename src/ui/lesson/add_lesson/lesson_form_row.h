#pragma once

#include "ui/widgets/tap_area.h"

#include <QFrame>
#include <QList>

class ElidedLabel;
class QLabel;
class QHBoxLayout;

// One row of a lesson form card: an icon tile, the label (and an optional second line), and
// at the right the value text or a widget of the caller's, then a chevron when the row opens
// something. Rows other than a card's last draw a hairline below.
class LessonFormRow : public TapArea {
    Q_OBJECT
public:
    struct Config {
        QString objectName;
        QString icon; // the name of one of the form's line icons
        QString label;
        bool chevron = true;
        bool last = false;
        bool tappable = true;
    };

    explicit LessonFormRow(Config config, QWidget *parent = nullptr);

    void setValue(const QString &value);
    QString value() const;
    void setSubtitle(const QString &subtitle);
    void setLabel(const QString &label);
    // Whether the row is the last of its card (no hairline below).
    void setLast(bool last);
    // Shows the widget in place of the value text; null brings the value text back.
    void setTrailing(QWidget *trailing);
    QWidget *trailing() const { return m_trailing; }
    QLabel *labelWidget() const { return m_label; }

    // The form's line icons, by name.
    static QString iconPath(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Config m_config;
    QLabel *m_label;
    QLabel *m_subtitle;
    ElidedLabel *m_value;
    QWidget *m_trailing = nullptr;
    QHBoxLayout *m_row;
};

// A rounded card with a hairline border holding form rows in a column.
class LessonFormCard : public QFrame {
    Q_OBJECT
public:
    explicit LessonFormCard(const QList<QWidget *> &rows, const QString &objectName,
                            QWidget *parent = nullptr);
};
