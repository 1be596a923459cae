// The baseline of bench_first_paint: the least a Qt Widgets program does to show a window with
// Chinese text. Links Qt Widgets only; the driver hands it the app's font families, text size
// and window sizes, so both sides find and load the same fonts and fill the same area.
//   bench_first_paint_baseline <families, comma-separated> <pixel size> <w>x<h> <min w>x<min h>
#include "first_paint_probe.h"

#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace {
QSize sizeArgument(const char *text)
{
    const QList<QByteArray> parts = QByteArray(text).split('x');
    return parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize();
}
} // namespace

int main(int argc, char *argv[])
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s families pixel-size WxH minWxminH\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    QFont font = app.font();
    font.setFamilies(QString::fromUtf8(argv[1]).split(QLatin1Char(',')));
    font.setPixelSize(QByteArray(argv[2]).toInt());
    app.setFont(font);

    QWidget window;
    (new QVBoxLayout(&window))->addWidget(new QLabel(QStringLiteral("欢迎使用"), &window));
    // The app's rule for its first window: the screen's area less a frame, never below the
    // minimum.
    const QSize minimum = sizeArgument(argv[4]);
    QSize size = sizeArgument(argv[3]);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(16, 48));
    window.setMinimumSize(minimum);
    window.resize(size.expandedTo(minimum));
    FirstPaintProbe::Watch watch({});
    window.show();
    return app.exec();
}
