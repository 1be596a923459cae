#pragma once

#include <QByteArray>
#include <QImage>
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

class QWidget;

// Pictures of widgets, and saving a picture where the user finds it.
class RepaintBoundaryUtils {
public:
    // The widget drawn at the ratio (its window's by default); it may be hidden or off the
    // window. Throws std::runtime_error for no widget or nothing to draw.
    static QImage captureImage(const QWidget *widget, std::optional<qreal> ratio = {});
    // The same as PNG: drawn at once (the widget is not needed after the call), encoded on a
    // worker thread. Throws as captureImage, or for a picture that cannot be encoded.
    static QCoro::Task<QByteArray> capturePng(const QWidget *widget, std::optional<qreal> ratio = {});
    // Writes the bytes unchanged as "<name>.png" into the folder (made when missing), by
    // default the pictures' one (`AppPaths::pictureSaveDir`); "<name> (2).png" where that is
    // taken. Says where with "打开文件夹" and opens nothing itself. The name says what the
    // picture shows (the caller's words, cleaned here). Never fails: a failure is a toast.
    static QCoro::Task<void> saveImage(QByteArray bytes, QString name, QString folder = {});
};
