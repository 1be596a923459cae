/*
 * Replaces named placeholders in a text by scanning left to right and copying the stretches
 * between them.
 */
#include "core/l10n/text_template.h"

QString TextTemplate::fill(const QString &text, std::initializer_list<Arg> args)
{
    QString out;
    out.reserve(text.size() + 16);
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('{'), at);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(QLatin1Char('}'), open + 1);
        if (close < 0)
            break;
        const QStringView name = QStringView(text).mid(open + 1, close - open - 1);
        const Arg *match = nullptr;
        // With duplicate names the first argument wins.
        for (const Arg &arg : args) {
            if (arg.name == name) {
                match = &arg;
                break;
            }
        }
        if (!match) {
            // Only the text up to and including the brace is copied, so a placeholder further in
            // is still found: "{a{n}}" with n = 5 gives "{a5}".
            out += QStringView(text).mid(at, open + 1 - at);
            at = open + 1;
            continue;
        }
        out += QStringView(text).mid(at, open - at);
        out += match->value;
        at = close + 1;
    }
    // Copies the rest, including an opening brace that is never closed.
    out += QStringView(text).mid(at);
    return out;
}

QString TextTemplate::wholeNumber(qint64 value)
{
    return QString::number(value);
}
