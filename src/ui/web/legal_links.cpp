#include "ui/web/legal_links.h"

#include "core/app/constants.h"
#include "core/app/deployment_settings.h"
#include "core/l10n/app_localizations.h"
#include "ui/web/web_view_page.h"

QString LegalLinks::plainHtml(const QString &text, const QColor &ink)
{
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return QStringLiteral("<span style=\"color:%1\">%2</span>").arg(ink.name(), escaped);
}

QString LegalLinks::linkHtml(const QString &text, const QString &link, const QColor &linkColor)
{
    return QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration:none\">%3</a>")
        .arg(link, linkColor.name(), text.toHtmlEscaped());
}

QString LegalLinks::sentenceHtml(const QString &leadIn, const QColor &ink, const QColor &linkColor)
{
    const auto t = L();
    return plainHtml(leadIn, ink) + linkHtml(t->loginServiceAgreement(), service, linkColor)
           + plainHtml(t->loginAgreementAnd(), ink)
           + linkHtml(t->loginPrivacyPolicy(), privacy, linkColor);
}

void LegalLinks::open(const QString &link)
{
    const auto t = L();
    if (link == service)
        WebViewPage::open(DeploymentSettings::userAgreementUrl(), t->settingUserAgreement());
    else if (link == privacy)
        WebViewPage::open(Constants::getPrivacyAgreement(), t->settingPrivacyPolicy());
}
