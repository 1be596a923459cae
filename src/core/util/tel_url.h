#pragma once

#include <QString>
#include <QUrl>

// Telephone links made from stored numbers, which may come from outside forms.
namespace TelUrl {
// A "tel" link of the digits, "+", "-" and brackets of the number (blanks dropped); an empty
// URL when no digit is left.
QUrl fromNumber(const QString &number);
} // namespace TelUrl
