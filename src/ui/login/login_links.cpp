/*
 * Builds the consent sentence as rich text whose two anchors carry the short keys service and
 * privacy as their href, and turns an activated key back into the legal page to show.
 */
#include "ui/login/login_links.h"

#include "core/app/constants.h"
#include "core/app/deployment_settings.h"
#include "core/l10n/app_localizations.h"
#include "ui/web/web_view_page.h"

QString LoginLinks::sentenceHtml(const QString &leadIn, const QColor &ink, const QColor &linkColor)
{
    const auto t = L();
    // Escaping makes a < or & in a translation show as typed instead of being read as markup.
    auto plain = [&ink](const QString &text) {
        return QStringLiteral("<span style=\"color:%1\">%2</span>").arg(ink.name(), text.toHtmlEscaped());
    };
    auto link = [&linkColor](const QString &text, const QString &target) {
        return QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration:none\">%3</a>")
            .arg(target, linkColor.name(), text.toHtmlEscaped());
    };
    return plain(leadIn) + link(t->loginServiceAgreement(), service) + plain(t->loginAgreementAnd())
           + link(t->loginPrivacyPolicy(), privacy);
}

void LoginLinks::open(const QString &link)
{
    const auto t = L();
    // A key that matches neither constant opens nothing.
    if (link == service)
        WebViewPage::open(DeploymentSettings::userAgreementUrl(), t->settingUserAgreement());
    else if (link == privacy)
        WebViewPage::open(Constants::getPrivacyAgreement(), t->settingPrivacyPolicy());
}
