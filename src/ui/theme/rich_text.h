#pragma once

#include "ui/theme/app_typography.h"

#include <QFont>
#include <QString>

// Rich-text pieces for labels that mix tones or weights in one text. Colours come from the
// theme's tones; the size stays the label's own text role.
namespace RichText {
// The text escaped, its line breaks kept, in a tone and a weight.
QString run(const QString &text, TextTone tone, QFont::Weight weight = QFont::Normal);
// The same in the label's own tone.
QString run(const QString &text, QFont::Weight weight);
// A link without underline in a tone; href is given as it is.
QString link(const QString &text, const QString &href, TextTone tone);
// A paragraph of rich text with lines lineHeight times the font's size apart.
QString paragraph(const QString &html, double lineHeight);
} // namespace RichText
