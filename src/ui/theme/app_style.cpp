/*
 * Wraps a base style and changes two of its answers, the outline of a focused link and the look of
 * a disabled icon, asking AppTheme for the brightness at each such call and leaving the rest to
 * the base.
 */
#include "ui/theme/app_style.h"

#include "ui/theme/app_theme.h"
#include "ui/widgets/focus_ring.h"

#include <QPainter>
#include <QPen>
#include <QStyleOption>
#include <QTextCharFormat>

AppStyle::AppStyle(QStyle *base)
    : QProxyStyle(base)
{
}

int AppStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                        QStyleHintReturn *answer) const
{
    if (hint != SH_TextControl_FocusIndicatorTextCharFormat)
        return QProxyStyle::styleHint(hint, option, widget, answer);
    // A cast that fails means the caller gave no variant to fill, so the hint answers 0,
    // unhandled.
    auto *variant = qstyleoption_cast<QStyleHintReturnVariant *>(answer);
    if (!variant)
        return 0;
    // A link a click selected shows no ring, as a clicked button does.
    QTextCharFormat format;
    if (widget && FocusRing::shown(widget))
        format.setProperty(QTextFormat::OutlinePen, QPen(AppTheme::focusRing(AppTheme::isDark()), 2));
    variant->variant = format;
    return 1;
}
QPixmap AppStyle::generatedIconPixmap(QIcon::Mode mode, const QPixmap &pixmap,
                                      const QStyleOption *option) const
{
    if (mode != QIcon::Disabled || pixmap.isNull())
        return QProxyStyle::generatedIconPixmap(mode, pixmap, option);
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // SourceIn keeps the glyph's alpha and takes only the fill's colour, so soft edges survive.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), AppTheme::disabledIcon(AppTheme::isDark()));
    painter.end();
    QPixmap result = QPixmap::fromImage(std::move(image));
    // Keeps the logical size: 48 pixels at ratio 2 still draw as 24.
    result.setDevicePixelRatio(pixmap.devicePixelRatio());
    return result;
}
#include "moc_app_style.cpp"
