/*
 * Draws one media item as a square tile and turns mouse and keys into a tap or a request to
 * remove. The item is shared, and its upload and audit state is read at each paint, so its owner
 * changes it and then calls update(). The picture is fetched once, at construction, from the local
 * file if there is one and otherwise from the address. A timer started by the left button tells a
 * long press from a tap.
 */
#include "ui/lesson/lesson_note/note_media_thumb.h"

#include "core/l10n/app_localizations.h"
#include "core/service/media_image_loader.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"

#include <QContextMenuEvent>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSignalBlocker>
#include <cmath>

namespace {
using Status = LessonNoteMediaItem::UploadStatus;
constexpr qreal noteMediaThumbRadius = 10;

// Kept small: a tile never needs more than a few times its own pixels.
QImage coverOf(const QImage &image, int side)
{
    if (image.isNull() || (image.width() <= side * 3 && image.height() <= side * 3))
        return image;
    return image.scaled(side * 3, side * 3, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
}
} // namespace

NoteMediaThumb::NoteMediaThumb(std::shared_ptr<LessonNoteMediaItem> item, QWidget *parent)
    : TapArea(parent)
    , m_item(std::move(item))
{
    setObjectName(QStringLiteral("noteMediaThumb"));
    setFixedSize(side, side);
    m_longPress.setSingleShot(true);
    m_longPress.setInterval(longPressMs);
    connect(&m_longPress, &QTimer::timeout, this, [this] {
        // Set before the signal, so a release handled while a slot is still running already counts
        // as the end of a long press.
        m_longPressed = true;
        Q_EMIT longPressed();
    });
    if (m_item->mediaType == 0) {
        if (m_item->localPath) {
            QImageReader reader(*m_item->localPath);
            reader.setAutoTransform(true);
            // The size is known before decoding, so a large photo can be read small: 4000 by 3000
            // as 192 by 144. It doesn't include the rotation from setAutoTransform, but the target
            // is square, so either orientation covers it.
            const QSize size = reader.size();
            if (size.isValid())
                reader.setScaledSize(size.scaled(side * 2, side * 2, Qt::KeepAspectRatioByExpanding));
            m_picture = coverOf(reader.read(), side);
        } else if (m_item->mediaUrl && MediaImageLoader::isFetchable(*m_item->mediaUrl)) {
            loadPicture(*m_item->mediaUrl);
        }
    }
    setAccessibleName(marks().join(QLatin1Char(' ')));
}

QCoro::Task<void> NoteMediaThumb::loadPicture(QString address)
{
    // Deleting the tile during the wait leaves self null, and no member may be touched then. A
    // failed load keeps the plain ground.
    QPointer<NoteMediaThumb> self(this);
    const QImage image = co_await MediaImageLoader::instance().load(address);
    if (!self || image.isNull())
        co_return;
    m_picture = coverOf(image, side);
    update();
}

// The conditions here are repeated in paintEvent and have to change together. A video at 0.4 of
// its upload gives its length and "40%".
QStringList NoteMediaThumb::marks() const
{
    const auto texts = L();
    QStringList marks;
    if (m_item->mediaType == 1)
        marks << texts->noteMediaVideoPlaceholder(m_item->durationSeconds);
    if (m_item->uploadStatus == Status::uploading)
        marks << QString::number(std::lround(m_item->uploadProgress * 100)) + QLatin1Char('%');
    if (m_item->uploadStatus == Status::failed)
        marks << texts->noteMediaRetry();
    // A pending audit is mentioned only once the upload is done; a rejection shows whatever the
    // upload's state.
    if (m_item->auditStatus == 0 && m_item->uploadStatus == Status::uploaded)
        marks << texts->noteMediaAuditPending();
    if (m_item->auditStatus == 2)
        marks << texts->noteMediaAuditRejected();
    return marks;
}

void NoteMediaThumb::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::of(this);
    const auto texts = L();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF tile(rect());
    QPainterPath shape;
    shape.addRoundedRect(tile, noteMediaThumbRadius, noteMediaThumbRadius);
    p.setClipPath(shape);
    p.fillRect(tile, c.surface2);
    if (!m_picture.isNull()) {
        // Filled and cut to fit: the middle square of the picture.
        const int edge = std::min(m_picture.width(), m_picture.height());
        // Of a 288 by 216 picture this takes 216 by 216 starting at x = 36.
        const QRect middle((m_picture.width() - edge) / 2, (m_picture.height() - edge) / 2, edge, edge);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(tile, m_picture, middle);
    }
    p.setPen(Qt::white);
    if (m_item->mediaType == 1) {
        // The length sits on a dark ground so it reads on either theme.
        p.fillRect(tile, QColor(0, 0, 0, 110));
        p.setFont(AppTypography::font(TextRole::micro));
        p.drawText(tile, Qt::AlignCenter, texts->noteMediaVideoPlaceholder(m_item->durationSeconds));
    }
    if (m_item->uploadStatus == Status::uploading) {
        p.fillRect(tile, QColor(0, 0, 0, 115));
        p.setFont(AppTypography::font(TextRole::fine));
        p.drawText(tile, Qt::AlignCenter, QString::number(std::lround(m_item->uploadProgress * 100)) + QLatin1Char('%'));
    } else if (m_item->uploadStatus == Status::failed) {
        p.fillRect(tile, QColor(0, 0, 0, 160));
        p.setFont(AppTypography::font(TextRole::fine));
        p.drawText(tile, Qt::AlignCenter, texts->noteMediaRetry());
    }
    QString corner;
    if (m_item->auditStatus == 0 && m_item->uploadStatus == Status::uploaded)
        corner = texts->noteMediaAuditPending();
    else if (m_item->auditStatus == 2)
        corner = texts->noteMediaAuditRejected();
    if (!corner.isEmpty()) {
        const QFont font = AppTypography::font(TextRole::nano);
        const QFontMetrics metrics(font);
        // The mark ends 2 short of the right and bottom edges: a text 30 wide and 10 high gives x
        // = 32 with width 38 and y = 58 with height 12, both ending at 70.
        const QRectF mark(side - metrics.horizontalAdvance(corner) - 10, side - metrics.height() - 4,
                          metrics.horizontalAdvance(corner) + 8, metrics.height() + 2);
        p.setPen(Qt::NoPen);
        p.setBrush(m_item->auditStatus == 2 ? c.danger : QColor(0, 0, 0, 150));
        p.drawRoundedRect(mark, 4, 4);
        p.setPen(Qt::white);
        p.setFont(font);
        p.drawText(mark, Qt::AlignCenter, corner);
    }
    // The clip to the rounded tile ends here, so the interaction state is drawn without being cut
    // by it.
    p.setClipping(false);
    paintInteraction(p, tile, noteMediaThumbRadius, c.textPrimary);
}

void NoteMediaThumb::mousePressEvent(QMouseEvent *event)
{
    m_longPressed = false;
    if (event->button() == Qt::LeftButton)
        m_longPress.start();
    TapArea::mousePressEvent(event);
}

void NoteMediaThumb::mouseReleaseEvent(QMouseEvent *event)
{
    // Stopped first, so a short press can't turn into a long one after the release.
    m_longPress.stop();
    if (m_longPressed) {
        // The press already asked to remove the item; the release is no tap.
        const QSignalBlocker blocker(this);
        // The base class still sees the release and can end its press, but its signals are held
        // back.
        TapArea::mouseReleaseEvent(event);
        m_longPressed = false;
        return;
    }
    TapArea::mouseReleaseEvent(event);
}

void NoteMediaThumb::keyPressEvent(QKeyEvent *event)
{
    // The keyboard's way to remove: no timer is involved and m_longPressed stays as it was, so the
    // next click is an ordinary tap.
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        Q_EMIT longPressed();
        return;
    }
    TapArea::keyPressEvent(event);
}

void NoteMediaThumb::contextMenuEvent(QContextMenuEvent *event)
{
    // Accepted so that the request doesn't travel on to the parent widget.
    event->accept();
    Q_EMIT longPressed();
}
#include "moc_note_media_thumb.cpp"
