#pragma once

#include <QColor>
#include <QString>

// The service-agreement and privacy-policy links of the agreement and sign-in screens.
namespace LegalLinks {
inline const QString service = QStringLiteral("service");
inline const QString privacy = QStringLiteral("privacy");

// Rich-text pieces for a label: plain text (line breaks kept) and a link to one of the pages.
QString plainHtml(const QString &text, const QColor &ink);
QString linkHtml(const QString &text, const QString &link, const QColor &linkColor);
// The lead-in, then the two sign-in links joined by "and".
QString sentenceHtml(const QString &leadIn, const QColor &ink, const QColor &linkColor);
// Opens the legal page a link names, over every screen.
void open(const QString &link);
} // namespace LegalLinks
