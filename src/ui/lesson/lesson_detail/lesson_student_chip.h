#pragma once

#include "ui/widgets/tinted_chip.h"

#include <QColor>

// One student of the lesson: the name on a tint of the student's colour, then a close mark
// while the lesson is unfinished or the attendance once it is finished.
class LessonStudentChip : public TintedChip {
    Q_OBJECT
public:
    enum class Mark { remove, signedIn, notSignedIn };

    LessonStudentChip(const QString &name, const QColor &color, Mark mark,
                      QWidget *parent = nullptr);

    // The colour with its HSL lightness scaled by 0.6.
    static QColor darken(const QColor &color);
    // The name's colour: darkened on a light surface; on a dark one the darkened colour
    // would vanish into the chip, so it is lightened as far instead.
    static QColor ink(const QColor &color, bool dark);

    Mark mark() const { return m_mark; }
    QString name() const { return m_name; }
    QColor ink() const { return m_ink; }

private:
    QString m_name;
    Mark m_mark;
};
