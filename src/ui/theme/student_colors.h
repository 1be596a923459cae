#pragma once

#include <QColor>

struct MemberTagColor;

// A text colour and the ground it is drawn on.
struct InkOnGround {
    QColor ground;
    QColor ink;
};

// The colours made from a student's own colour or a tag's, in either look. The light look
// keeps the designed derivation; the dark one lightens the ink until it reads on its ground.
namespace StudentColors {
// The least contrast of a letter or a chip's text on its ground.
constexpr double minimumContrast = 4.5;

// A student's initial: the colour at 16 % over the surface, the letter a deep tone of it
// (a light one in the dark look).
InkOnGround avatar(const QColor &student, bool dark);
// An initial drawn in the student's own colour on a faint tint of it: the colour as it is in
// the light look, lightened in the dark one.
QColor letterOnTint(const QColor &student, bool dark);
// A tag chip: the tag's own pale ground and ink; in the dark look the ink at 16 % over the
// surface, with the ink lightened.
InkOnGround tagChip(const MemberTagColor &tag, bool dark);
} // namespace StudentColors
