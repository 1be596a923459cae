#include "ui/login/login_step_page.h"

#include "ui/theme/app_theme_colors.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/centred_column.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int columnWidth = 480;
}

LoginStepPage::LoginStepPage(const QString &name, const QString &title, const QString &subtitle,
                             QWidget *parent)
    : Page(parent)
{
    setObjectName(name);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#%1 { background: %2; }")
                      .arg(name, AppThemeColors::current().surface.name()));

    auto *bar = new AppBar(QString(), this);
    connect(bar, &AppBar::backRequested, this, [this] { close(); });
    auto *heading = new QLabel(title, this);
    heading->setObjectName(name + QStringLiteral("Title"));
    heading->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 700;"));
    auto *muted = new QLabel(subtitle, this);
    muted->setObjectName(name + QStringLiteral("Subtitle"));
    muted->setTextFormat(Qt::PlainText);
    muted->setProperty("role", QStringLiteral("sub"));

    m_column = CentredColumn::install(this, bar, columnWidth, {24, 32, 24, 24});
    m_column->addWidget(heading);
    m_column->addSpacing(8);
    m_column->addWidget(muted);
}
