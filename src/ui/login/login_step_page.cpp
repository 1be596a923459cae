/*
 * Builds the common frame of a step page: heading and muted line go into one centred column, which
 * is kept so that a derived page can append its widgets below them.
 */
#include "ui/login/login_step_page.h"

#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/centred_column.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int loginStepPageColumnWidth = 480;
}

LoginStepPage::LoginStepPage(const QString &name, const QString &title, const QString &subtitle,
                             QWidget *parent)
    : Page(parent)
{
    // The name also prefixes the labels' object names: "x" gives "xTitle" and "xSubtitle".
    setObjectName(name);
    setAttribute(Qt::WA_StyledBackground);
    setProperty("surface", true);

    auto *bar = new AppBar(QString(), this);
    connect(bar, &AppBar::backRequested, this, [this] { close(); });
    auto *heading = new QLabel(title, this);
    heading->setObjectName(name + QStringLiteral("Title"));
    AppTypography::setRole(heading, TextRole::headline);
    auto *muted = new QLabel(subtitle, this);
    muted->setObjectName(name + QStringLiteral("Subtitle"));
    // Shown literally, so a subtitle holding < or & is not taken for rich text.
    muted->setTextFormat(Qt::PlainText);
    AppTypography::setRole(muted, TextRole::bodySmall, TextTone::mute);

    m_column = CentredColumn::install(this, bar, loginStepPageColumnWidth, {24, 32, 24, 24});
    m_column->addWidget(heading);
    m_column->addSpacing(8);
    m_column->addWidget(muted);
}
#include "moc_login_step_page.cpp"
