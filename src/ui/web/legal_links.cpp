/*
 * Builds the links to the two legal pages as rich text and opens the page a link stands for. A
 * link carries a plain key, not a web address: sentenceHtml writes the key and open matches it
 * again.
 */
#include "ui/web/legal_links.h"

#include "core/app/constants.h"
#include "core/app/deployment_settings.h"
#include "core/l10n/app_localizations.h"
#include "ui/theme/rich_text.h"
#include "ui/web/web_view_page.h"

QString LegalLinks::linkHtml(const QString &text, const QString &link, TextTone tone)
{
    return RichText::link(text, link, tone);
}

QString LegalLinks::sentenceHtml(const QString &leadIn, TextTone ink, TextTone linkTone)
{
    const auto t = L();
    return RichText::run(leadIn, ink) + linkHtml(t->loginServiceAgreement(), service, linkTone)
           + RichText::run(t->loginAgreementAnd(), ink)
           + linkHtml(t->loginPrivacyPolicy(), privacy, linkTone);
}

// Any other key is ignored, with no page and no message.
void LegalLinks::open(const QString &link)
{
    const auto t = L();
    if (link == service)
        WebViewPage::open(DeploymentSettings::userAgreementUrl(), t->settingUserAgreement());
    else if (link == privacy)
        WebViewPage::open(Constants::getPrivacyAgreement(), t->settingPrivacyPolicy());
}
