/*
 * Paints the launch picture centred over the theme background and takes ownership of the logic
 * object it is given, which must not be null.
 */
#include "ui/splash/splash_page.h"

#include "ui/splash/splash_logic.h"
#include "ui/theme/app_theme_colors.h"

#include <QPainter>
#include <QSvgRenderer>

SplashPage::SplashPage(SplashLogic *logic, QWidget *parent)
    : Page(parent)
    , m_logic(logic)
{
    setObjectName(QStringLiteral("splashPage"));
    logic->setParent(this);
}

void SplashPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppThemeColors::current().bg);
    QSvgRenderer launch(QStringLiteral(":/images/launch_image.svg"));
    QSizeF size = launch.defaultSize();
    // Fits the picture to 360 wide: 720x1280 would become 360x640. The 10000 only limits extremely
    // tall pictures.
    size.scale(360, 10000, Qt::KeepAspectRatio);
    launch.render(&painter, QRectF(QPointF((width() - size.width()) / 2,
                                           (height() - size.height()) / 2), size));
}
#include "moc_splash_page.cpp"
