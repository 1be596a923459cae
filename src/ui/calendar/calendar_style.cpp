#include "ui/calendar/calendar_style.h"

#include "ui/calendar/calendar_context.h"
#include "ui/theme/app_theme.h"

#include <QWidget>

QFont CalendarStyle::font(int pixelSize, int weight, double letterSpacing) const
{
    QFont result = baseFont;
    result.setPixelSize(pixelSize);
    result.setWeight(QFont::Weight(weight));
    if (letterSpacing != 0)
        result.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return result;
}

CalendarStyle CalendarStyle::resolve(const QWidget *widget, const CalendarContext &context)
{
    CalendarStyle style;
    const AppThemeColors &colors = AppThemeColors::of(widget);
    style.colors = colors;
    style.dark = &colors == &AppThemeColors::dark();
    style.cellBorder = context.cellBorderColor.isValid() ? context.cellBorderColor : colors.border;
    style.today = context.todayHighlightColor.isValid() ? context.todayHighlightColor : colors.primary;
    style.onToday = AppTheme::onPrimary(style.dark);
    style.baseFont = widget ? widget->font() : QFont();
    return style;
}
