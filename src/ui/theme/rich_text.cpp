/*
 * Builds HTML fragments with inline styles for labels. run() and link() escape the plain text they
 * get, while paragraph() takes finished HTML, so their results can be joined and passed to it.
 * Tone colours are resolved at the call, so a string must be built again after a theme switch.
 */
#include "ui/theme/rich_text.h"

#include "ui/theme/app_theme.h"

namespace {
QString richTextColorOf(TextTone tone)
{
    return AppTheme::cssColor(AppTheme::toneColor(tone, AppTheme::isDark()));
}

QString span(const QString &text, const QString &style)
{
    // Escaping comes first; afterwards it would turn the inserted line breaks into visible text.
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return QStringLiteral("<span style=\"%1\">%2</span>").arg(style, escaped);
}

QString weightStyle(QFont::Weight weight)
{
    return QStringLiteral("font-weight:%1;").arg(int(weight));
}
} // namespace

namespace RichText {

QString run(const QString &text, TextTone tone, QFont::Weight weight)
{
    const QString color = QStringLiteral("color:%1;").arg(richTextColorOf(tone));
    return span(text, weight == QFont::Normal ? color : weightStyle(weight) + color);
}

QString run(const QString &text, QFont::Weight weight)
{
    return span(text, weightStyle(weight));
}

QString link(const QString &text, const QString &href, TextTone tone)
{
    return QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration:none\">%3</a>")
        .arg(href.toHtmlEscaped(), richTextColorOf(tone), text.toHtmlEscaped());
}

QString paragraph(const QString &html, double lineHeight)
{
    // 1.5 becomes 150%.
    return QStringLiteral("<p style=\"line-height:%1%\">%2</p>")
        .arg(QString::number(qRound(lineHeight * 100)), html);
}

} // namespace RichText
