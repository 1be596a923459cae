#pragma once

#include "ui/widgets/tinted_chip.h"

#include <QColor>
#include <QWidget>

// A chosen student of the new-lesson page: a round badge with the name's first character, the
// name in a dark shade of the student's colour and a close mark, on a pale tint of that colour.
// The one-student tab's chip also reacts to a click (pick another student).
class StudentChip : public TintedChip {
    Q_OBJECT
public:
    enum class Variant { single, multiple };

    StudentChip(const QString &name, const QColor &color, Variant variant,
                QWidget *parent = nullptr);

    // The colour with its HSL lightness set to lightness.
    static QColor withLightness(const QColor &color, double lightness);
    // Lighter in the several-students tab on the dark theme, where the dark shade would vanish.
    static QColor inkFor(const QColor &color, Variant variant, bool dark);

    QString name() const { return m_name; }
    QColor ink() const { return m_ink; }
    // The first character a reader sees, or "" for an empty name.
    static QString initialOf(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
};

// The "add" pill after the chips of the several-students tab.
class AddStudentChip : public QWidget {
    Q_OBJECT
public:
    explicit AddStudentChip(QWidget *parent = nullptr);

Q_SIGNALS:
    void tapped();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
