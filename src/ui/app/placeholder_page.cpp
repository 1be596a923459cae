#include "ui/app/placeholder_page.h"

#include "ui/theme/app_typography.h"
#include "ui/widgets/app_bar.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QVBoxLayout>

namespace {
QString placeholderPageDescribe(const QVariant &arguments)
{
    if (arguments.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = arguments.toMap();
        if (map.isEmpty())
            return {};
        return QString::fromUtf8(
            QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Indented));
    }
    return arguments.isValid() ? arguments.toString() : QString();
}
} // namespace

PlaceholderPage::PlaceholderPage(const QString &title, const QVariant &arguments, QWidget *parent)
    : Page(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new AppBar(title, this);
    connect(bar, &AppBar::backRequested, this, [this] { close(); });
    layout->addWidget(bar);

    auto *label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("placeholderTitle"));
    AppTypography::setRole(label, TextRole::barTitle);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    auto *details = new QLabel(placeholderPageDescribe(arguments), this);
    details->setObjectName(QStringLiteral("placeholderArguments"));
    AppTypography::setRole(details, TextRole::bodySmall, TextTone::sub);
    details->setTextFormat(Qt::PlainText);
    details->setAlignment(Qt::AlignCenter);
    details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addStretch(1);
    layout->addWidget(label);
    layout->addWidget(details);
    layout->addStretch(1);
}
#include "moc_placeholder_page.cpp"
