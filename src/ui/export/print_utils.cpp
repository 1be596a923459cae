/*
 * Puts a picture on one A4 landscape page, either as PDF bytes or through the system's print
 * dialog. Both ways share the same layout and painting code, so the page looks the same.
 * printLessonTableImage makes the PDF first, then gives it to the installed handler or, without
 * one, opens the dialog and paints the picture afresh on the chosen printer.
 */
#include "ui/export/print_utils.h"

#include "core/service/loading_overlay.h"
#include "ui/export/print_dialog_session.h"

#include <QApplication>
#include <QBuffer>
#include <QCoro/QCoroSignal>
#include <QDialog>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <stdexcept>

namespace {
constexpr qreal printUtilsMargin = 24;

// Returns a reference to the one stored handler, so the setter assigns through it; it is empty
// until then.
std::function<void(const QByteArray &)> &printUtilsHandler()
{
    static std::function<void(const QByteArray &)> current;
    return current;
}

QPageLayout printUtilsLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
        QMarginsF(printUtilsMargin, printUtilsMargin, printUtilsMargin, printUtilsMargin), QPageLayout::Point);
}

QImage printUtilsPicture(const QByteArray &bytes)
{
    QImage picture = QImage::fromData(bytes);
    if (picture.isNull())
        throw std::runtime_error("cannot read the picture");
    return picture;
}

// Paints in points from the top left of the area inside the margins.
void printUtilsPaint(QPaintDevice *device, const QImage &picture)
{
    QPainter painter;
    if (!painter.begin(device))
        throw std::runtime_error("cannot draw the page");
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Turns points into device units: at 1200 dpi one point is 16.67 units.
    painter.scale(device->logicalDpiX() / 72.0, device->logicalDpiY() / 72.0);
    // A4 is 297 x 210 mm; Qt's own point sizes of it are rounded.
    const QSizeF page(297 / 25.4 * 72, 210 / 25.4 * 72);
    // 297 mm is 841.89 points and 210 mm is 595.28, so the area is 793.89 by 547.28.
    const QRectF area(0, 0, page.width() - 2 * printUtilsMargin, page.height() - 2 * printUtilsMargin);
    painter.drawImage(PrintUtils::fitRect(picture.size(), area), picture);
    // Ended by hand, as the destructor could not report a failure.
    if (!painter.end())
        throw std::runtime_error("cannot draw the page");
}

QCoro::Task<void> printUtilsDialog(QImage picture)
{
    const std::unique_ptr<PrintDialogSession> session =
        PrintDialogSession::open(QApplication::activeWindow(), QStringLiteral("Document"));
    QPointer<QDialog> dialog = session->dialog();
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    // Cancelling is not an error: nothing is painted and no message appears.
    if (result != QDialog::Accepted)
        co_return;
    // The same page whatever paper or orientation was picked.
    session->printer()->setPageLayout(printUtilsLayout());
    printUtilsPaint(session->printer(), picture);
}
} // namespace

// An empty picture or area gives an empty rectangle. A square picture in 793.89 by 547.28 becomes
// 547.28 on each side, starting 123.3 from the left.
QRectF PrintUtils::fitRect(QSizeF picture, QRectF area)
{
    if (picture.isEmpty() || area.isEmpty())
        return {};
    const QSizeF fitted = picture.scaled(area.size(), Qt::KeepAspectRatio);
    return QRectF(area.x() + (area.width() - fitted.width()) / 2, area.y() + (area.height() - fitted.height()) / 2,
        fitted.width(), fitted.height());
}

QByteArray PrintUtils::lessonTablePdf(const QByteArray &picture)
{
    const QImage image = printUtilsPicture(picture);
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block destroys the writer before the bytes are returned, while its buffer
        // still exists.
        QPdfWriter writer(&buffer);
        writer.setResolution(1200);
        if (!writer.setPageLayout(printUtilsLayout()))
            throw std::runtime_error("cannot set up the page");
        printUtilsPaint(&writer, image);
    }
    return pdf;
}

QCoro::Task<void> PrintUtils::printLessonTableImage(QByteArray bytes)
{
    QString failure;
    try {
        const QByteArray pdf = lessonTablePdf(bytes);
        if (printUtilsHandler())
            printUtilsHandler()(pdf);
        else
        {
            const QImage picture = printUtilsPicture(bytes);
            co_await printUtilsDialog(picture);
        }
        co_return;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // Without an overlay the failure passes silently.
    if (LoadingOverlay *overlay = LoadingOverlay::find())
        overlay->showError(QStringLiteral("打印失败: ") + failure);
}

void PrintUtils::setPrintHandlerForTesting(std::function<void(const QByteArray &pdf)> handler)
{
    printUtilsHandler() = std::move(handler);
}
