/*
 * Shows one picture on a dark ground, with a spinner until it arrives. show() puts the viewer in a
 * modal sheet, starts the load and waits for the sheet to close, not for the picture. Zoom and
 * offset are the whole view state: wheel, mouse and keys change them, and pictureRect() turns them
 * into the rectangle that is painted.
 */
#include "ui/lesson/lesson_note/note_image_viewer.h"

#include "core/service/media_image_loader.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/widgets/spinner.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
constexpr qreal minZoom = 1;
constexpr qreal maxZoom = 6;
constexpr int dragSlop = 4;
} // namespace

NoteImageViewer::NoteImageViewer(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("noteImageViewer"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::OpenHandCursor);
    auto *layout = new QVBoxLayout(this);
    auto *spinner = new Spinner(36, 4, this);
    spinner->setObjectName(QStringLiteral("noteImageLoading"));
    layout->addWidget(spinner, 0, Qt::AlignCenter);
}

QSize NoteImageViewer::sizeHint() const
{
    // As much of the window as the sheet allows.
    return QSize(4000, 4000);
}

QCoro::Task<void> NoteImageViewer::show(QWidget *context, QString address)
{
    if (!context || !MediaImageLoader::isFetchable(address))
        co_return;
    auto *viewer = new NoteImageViewer;
    auto *sheet = new ModalSheet(context, viewer);
    // The load isn't awaited, so the viewer can be gone when it ends; the late result is then
    // dropped before the sheet is touched. A null image closes the sheet.
    QPointer<NoteImageViewer> alive(viewer);
    connect(viewer, &NoteImageViewer::closeRequested, sheet, [sheet] { sheet->dismiss(); });
    MediaImageLoader::instance().load(address).then([alive, sheet](const QImage &image) {
        if (!alive)
            return;
        if (image.isNull())
            sheet->dismiss();
        else
            alive->setImage(image);
    });
    co_await sheet->result();
}

void NoteImageViewer::setImage(const QImage &image)
{
    m_image = image;
    m_zoom = 1;
    m_offset = {};
    if (auto *spinner = findChild<Spinner *>())
        spinner->hide();
    update();
}

QRectF NoteImageViewer::pictureRect() const
{
    if (m_image.isNull())
        return {};
    // An 800 by 600 picture in a 400 by 400 viewer is fitted to 400 by 300; at zoom 2 and no
    // offset it becomes 800 by 600 with its corner at (-200, -100).
    QSizeF fitted = QSizeF(m_image.size()).scaled(size(), Qt::KeepAspectRatio);
    // Never blown up past its own pixels at the first look.
    if (fitted.width() > m_image.width())
        fitted = m_image.size();
    fitted *= m_zoom;
    const QPointF centre = QRectF(rect()).center() + m_offset;
    return QRectF(centre - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
}

void NoteImageViewer::zoomBy(qreal factor)
{
    // qBound returns minZoom itself at the lower end, so the exact comparison below holds, and the
    // picture is centred again there. Above it the offset is kept unscaled, so the picture grows
    // about its own centre.
    m_zoom = qBound(minZoom, m_zoom * factor, maxZoom);
    if (m_zoom == minZoom)
        m_offset = {};
    update();
}

void NoteImageViewer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 200));
    if (m_image.isNull())
        return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(pictureRect(), m_image);
    if (hasFocus()) {
        p.setPen(QPen(AppThemeColors::of(this).primary, 2));
        // Moved in by 1 so that the 2 wide pen stays inside the widget.
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

void NoteImageViewer::wheelEvent(QWheelEvent *event)
{
    // The factors are reciprocal: one step in and one out restore the zoom, short of the limits.
    zoomBy(event->angleDelta().y() > 0 ? 1.25 : 0.8);
    event->accept();
}

void NoteImageViewer::mousePressEvent(QMouseEvent *event)
{
    m_pressAt = event->position();
    m_offsetAtPress = m_offset;
    m_dragged = false;
    setCursor(Qt::ClosedHandCursor);
}

void NoteImageViewer::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF moved = event->position() - m_pressAt;
    // Moves adding up to less than 4 pixels still count as a click. Once past that, m_dragged
    // stays set until the next press, so dragging back to the start doesn't close the viewer.
    if (!m_dragged && moved.manhattanLength() < dragSlop)
        return;
    m_dragged = true;
    m_offset = m_offsetAtPress + moved;
    update();
}

void NoteImageViewer::mouseReleaseEvent(QMouseEvent *event)
{
    setCursor(Qt::OpenHandCursor);
    if (!m_dragged && event->button() == Qt::LeftButton)
        Q_EMIT closeRequested();
}

void NoteImageViewer::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Plus:
    // On many keyboards plus is the shifted equals key, so it zooms without Shift too.
    case Qt::Key_Equal: zoomBy(1.25); break;
    case Qt::Key_Minus: zoomBy(0.8); break;
    case Qt::Key_Left: m_offset.rx() += 40; update(); break;
    case Qt::Key_Right: m_offset.rx() -= 40; update(); break;
    case Qt::Key_Up: m_offset.ry() += 40; update(); break;
    case Qt::Key_Down: m_offset.ry() -= 40; update(); break;
    // Unhandled keys, Escape among them, go to the base class and return early, so they aren't
    // accepted here.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}
#include "moc_note_image_viewer.cpp"
