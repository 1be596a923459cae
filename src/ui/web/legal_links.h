#pragma once

#include "ui/theme/app_typography.h"

#include <QString>

// The service-agreement and privacy-policy links of the agreement and sign-in screens.
namespace LegalLinks {
inline const QString service = QStringLiteral("service");
inline const QString privacy = QStringLiteral("privacy");

// A rich-text link to one of the pages.
QString linkHtml(const QString &text, const QString &link, TextTone tone);
// The lead-in, then the two sign-in links joined by "and".
QString sentenceHtml(const QString &leadIn, TextTone ink, TextTone linkTone);
// Opens the legal page a link names, over every screen.
void open(const QString &link);
} // namespace LegalLinks
