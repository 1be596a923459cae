#pragma once

#include <QColor>
#include <QString>

// The service-agreement and privacy links of the sign-in page and its agreement dialog.
namespace LoginLinks {
inline const QString service = QStringLiteral("service");
inline const QString privacy = QStringLiteral("privacy");

// The lead-in, then the two links joined by "and"; for a rich-text label.
QString sentenceHtml(const QString &leadIn, const QColor &ink, const QColor &linkColor);
// Opens the legal page a link names, over every screen.
void open(const QString &link);
} // namespace LoginLinks
