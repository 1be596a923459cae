#include "ui/theme/app_typography.h"

#include <QApplication>
#include <QFont>

namespace {
const QString sc = QStringLiteral("Noto Sans CJK SC");
const QString tc = QStringLiteral("Noto Sans CJK TC");
const QString jp = QStringLiteral("Noto Sans CJK JP");
const QString kr = QStringLiteral("Noto Sans CJK KR");
} // namespace

QStringList AppTypography::familyStack(const QString &textLanguage)
{
    const QString first = textLanguage == QStringLiteral("zh_Hant") ? tc
                          : textLanguage == QStringLiteral("ja")    ? jp
                          : textLanguage == QStringLiteral("ko")    ? kr
                                                                     : sc;
    QStringList stack{first};
    for (const QString &face : {sc, tc, jp, kr})
        if (face != first)
            stack << face;
    return stack;
}

void AppTypography::install(QApplication &app, const QString &textLanguage)
{
    QFont font = app.font();
    font.setFamilies(familyStack(textLanguage));
    font.setPixelSize(defaultPixelSize);
    app.setFont(font);
}
