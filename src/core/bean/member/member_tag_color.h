#pragma once

#include <QColor>
#include <QList>
#include <QString>

// One entry of the student-tag palette: the chip's background and its text and outline.
// The same in the light and the dark theme.
struct MemberTagColor {
    QString key;
    QColor background;
    QColor ink;
};

// The eight entries in the order the tag editor offers them; "blue" first.
const QList<MemberTagColor> &memberTagColors();
