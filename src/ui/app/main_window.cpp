#include "ui/app/main_window.h"

#include "core/app/flavor.h"
#include "core/app/frame_prefs.h"
#include "core/app/window_geometry.h"
#include "core/l10n/app_localizations.h"
#include "core/service/storage_service.h"

#include "ui/widgets/spinner.h"

#include <QStackedWidget>
#include <QVBoxLayout>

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

QString MainWindow::title()
{
    return Flavor::isChina() ? L()->appName() : QStringLiteral("Kestrova");
}

void MainWindow::showStarting()
{
    // Named before the first show: a non-Latin title set later asks the X server for an atom
    // and waits while it is still taking in the window's first frame (tens of ms).
    setWindowTitle(title());
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("startingPage"));
    auto *layout = new QVBoxLayout(page);
    auto *spinner = new Spinner(32, 4, page);
    spinner->setObjectName(QStringLiteral("startingSpinner"));
    spinner->hide();
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    // A quick start shows no spinner at all.
    QTimer::singleShot(150, spinner, &QWidget::show);
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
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
#include "moc_main_window.cpp"
