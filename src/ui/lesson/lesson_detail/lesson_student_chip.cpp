/*
 * Builds a chip around a student's name, with an ink derived from the student's colour. The ink is
 * worked out first and handed to the base class, and the mark is drawn in m_ink too, so both
 * follow one colour. The mark given at construction settles the trailing part for the chip's life:
 * a button that emits removeRequested, or an attendance picture.
 */
#include "ui/lesson/lesson_detail/lesson_student_chip.h"

#include "ui/lesson/lesson_detail/lesson_detail_glyph.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/color_contrast.h"
#include "ui/theme/student_colors.h"
#include "ui/widgets/elided_label.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <algorithm>

namespace {
constexpr int lessonStudentChipChipHeight = 32;
constexpr int nameMaxWidth = 140;
} // namespace

QColor LessonStudentChip::darken(const QColor &color)
{
    float h = 0, s = 0, l = 0, a = 0;
    // A grey has no hue and reports -1, which fromHslF accepts back, so greys need no case of
    // their own.
    color.toHsl().getHslF(&h, &s, &l, &a);
    // Lightness 0.5 becomes 0.3; hue, saturation and alpha stay.
    return QColor::fromHslF(h, s, std::clamp(l * 0.6f, 0.0f, 1.0f), a).toRgb();
}

QColor LessonStudentChip::ink(const QColor &color, bool dark)
{
    if (!dark)
        return darken(color);
    float h = 0, s = 0, l = 0, a = 0;
    color.toHsl().getHslF(&h, &s, &l, &a);
    // Goes 0.4 of the way to white: lightness 0.3 becomes 0.3 + 0.7 * 0.4 = 0.58, and 1 stays 1.
    const QColor lighter = QColor::fromHslF(h, s, std::clamp(l + (1.0f - l) * 0.4f, 0.0f, 1.0f), a).toRgb();
    // The chip's tint barely lifts its ground: a deep student colour still needs more light.
    return ColorContrast::readable(lighter, AppThemeColors::dark().surface, StudentColors::minimumContrast);
}

LessonStudentChip::LessonStudentChip(const QString &name, const QColor &color, Mark mark,
                                     QWidget *parent)
    : TintedChip(color, ink(color, AppTheme::isDark()), {0.12f, 0.2f}, true, parent)
    , m_name(name)
    , m_mark(mark)
{
    setObjectName(QStringLiteral("lessonStudentChip"));
    setFixedHeight(lessonStudentChipChipHeight);
    setFocusPolicy(Qt::TabFocus);

    ElidedLabel *label = addName(name, QStringLiteral("studentName"), nameMaxWidth);

    auto *row = new QHBoxLayout(this);
    // The 24 px button already has 4 px of air around its 16 px picture, so it gets a smaller
    // right margin than the bare status picture.
    row->setContentsMargins(12, 0, mark == Mark::remove ? 4 : 10, 0);
    row->setSpacing(4);
    row->addWidget(label);
    if (mark == Mark::remove) {
        auto *remove = new QToolButton(this);
        remove->setObjectName(QStringLiteral("studentRemove"));
        remove->setIcon(LessonDetailGlyph::icon(LessonDetailGlyph::Shape::closeMark, m_ink, 16));
        remove->setIconSize(QSize(16, 16));
        remove->setFixedSize(24, 24);
        remove->setCursor(Qt::PointingHandCursor);
        remove->setAutoRaise(true);
        // Alpha 46 of 255 is about 18 %. HexArgb writes it into the colour's name, where the
        // default format would drop it and give a solid fill: pure red becomes #2eff0000.
        remove->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 12px; }"
                                             " QToolButton:hover { background: %1; }")
                                  .arg(QColor(m_color.red(), m_color.green(), m_color.blue(), 46)
                                           .name(QColor::HexArgb)));
        // A click only emits the signal; the chip doesn't take itself out of the row.
        connect(remove, &QToolButton::clicked, this, &LessonStudentChip::removeRequested);
        row->addWidget(remove);
    } else {
        auto *status = new LessonDetailGlyph::View(mark == Mark::signedIn
                                                       ? LessonDetailGlyph::Shape::checkCircle
                                                       : LessonDetailGlyph::Shape::crossCircle,
                                                   m_ink, 16, this);
        status->setObjectName(mark == Mark::signedIn ? QStringLiteral("studentSignedIn")
                                                     : QStringLiteral("studentNotSignedIn"));
        row->addWidget(status);
    }
}
#include "moc_lesson_student_chip.cpp"
