#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QRectF>
#include <functional>

// Printing a picture (the timetable) as one A4 landscape page.
namespace PrintUtils {
// The picture scaled to fit the area, keeping its aspect ratio, and centred in it.
QRectF fitRect(QSizeF picture, QRectF area);
// One PDF page: A4 landscape, 24-point margins, the picture fitted and centred. Throws
// std::runtime_error when the picture cannot be read or the page cannot be written.
QByteArray lessonTablePdf(const QByteArray &picture);
// Offers that page to the print dialog (job "Document"), the same landscape A4 page whatever
// paper is picked there. Never fails: a failure is shown as a toast.
QCoro::Task<void> printLessonTableImage(QByteArray bytes);

// Tests receive the PDF instead of a dialog; a handler that throws is a failed print.
void setPrintHandlerForTesting(std::function<void(const QByteArray &pdf)> handler);
} // namespace PrintUtils
