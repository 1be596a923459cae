#pragma once

#include "ui/widgets/hover_button.h"
#include "ui/widgets/line_glyph.h"

// A row of the student's contact card: an icon on a tinted tile, a title (or a small label
// over its value) and, when it does something, a chevron.
class MemberDetailRow : public HoverButton {
    Q_OBJECT
public:
    MemberDetailRow(LineGlyph::Painter icon, const QString &label, const QString &value, bool tappable,
                    QWidget *parent = nullptr);
    QString value() const { return m_value; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    LineGlyph::Painter m_icon;
    QString m_value;
    bool m_tappable;
};
