#pragma once

#include <QProxyStyle>

// The application's style: Fusion, with the theme's focus ring on a link that Tab reached in
// a label (Fusion marks it with a dotted hairline in the text's colour, next to nothing on a
// card and unlike every other stop), and disabled icons in the theme's one disabled colour
// (Fusion greys each icon from its own colour: a light glyph stayed light in dark).
class AppStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit AppStyle(QStyle *base);

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *answer) const override;
    QPixmap generatedIconPixmap(QIcon::Mode mode, const QPixmap &pixmap, const QStyleOption *option) const override;
};
