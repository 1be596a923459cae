#pragma once

#include "core/bean/lesson/lesson_export_data.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <memory>
#include <optional>

class QWidget;

// One student's records as a long picture: a card 400 wide drawn at twice the resolution, and
// saving it where the user finds it.
class LessonImageExport {
public:
    static constexpr int cardWidth = 400;
    static constexpr qreal pixelRatio = 2;

    // PNG bytes; nothing after a failure, which has been shown.
    static QCoro::Task<std::optional<QByteArray>> exportToImage(LessonExportData data);
    // Saved as "<name>.png"; the save's own message is the only one shown.
    static QCoro::Task<void> saveImageToGallery(QByteArray bytes, QString name);
    // The card, laid out at its width; always in the light look, as it is read on white.
    // Throws std::runtime_error when the QR picture cannot be read.
    static std::unique_ptr<QWidget> buildImageWidget(const LessonExportData &data);
};
