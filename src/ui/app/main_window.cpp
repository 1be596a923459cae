#include "ui/app/main_window.h"

#include "core/app/frame_prefs.h"
#include "core/app/window_geometry.h"
#include "core/service/storage_service.h"

#include <QStackedWidget>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_stack(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("mainWindow"));
    setMinimumSize(WindowGeometry::minimumSize);
    setCentralWidget(m_stack);
    m_resizeTimer.setSingleShot(true);
    m_resizeTimer.setInterval(resizeSaveDelayMs);
    connect(&m_resizeTimer, &QTimer::timeout, this, &MainWindow::saveSize);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Only the size at the end of a resize is written.
    m_resizeTimer.start();
}

void MainWindow::saveSize()
{
    if (!m_storage || isMinimized() || size().isEmpty())
        return;
    // width() and height() are already logical pixels, the unit restored at start.
    m_storage->setDouble(FramePrefs::desktopWindowWidth, width());
    m_storage->setDouble(FramePrefs::desktopWindowHeight, height());
}
