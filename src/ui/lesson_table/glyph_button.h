#pragma once

#include "ui/lesson_table/timetable_glyph.h"
#include "ui/widgets/tap_area.h"

// A square icon button of the timetable's app bar: hover, pressed and focus looks included.
class GlyphButton : public TapArea {
    Q_OBJECT
public:
    enum class Ink { text, accent };

    GlyphButton(TimetableGlyph::Shape shape, const QString &objectName, const QString &toolTip,
                QWidget *parent = nullptr, Ink ink = Ink::text, int glyphSize = 22);

    QSize sizeHint() const override { return QSize(40, 40); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TimetableGlyph::Shape m_shape;
    Ink m_ink;
    int m_glyphSize;
};
