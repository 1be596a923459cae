/*
 * Builds one student's lesson records as an off-screen widget card and turns that card into PNG
 * bytes. The helpers each make one section (title, record list, summary, app information), and
 * buildImageWidget stacks them and works out the height. exportToImage runs that build, hands the
 * card to RepaintBoundaryUtils and returns the bytes. Saving is a separate step, so a caller
 * passes the bytes on to saveImageToGallery itself. Sections are made without a parent and belong
 * to the card once they are added to its layout.
 */
#include "ui/export/lesson_image_export.h"

#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "ui/export/repaint_boundary_utils.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"

#include <QCoro/QCoroTimer>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>
#include <chrono>
#include <exception>
#include <stdexcept>

namespace {
// Writes the alpha only when it matters, in the alpha-first form that style sheets read:
// 0xFF2196F3 gives #2196f3, while 0xDD000000 gives #dd000000.
QString lessonImageHex(QRgb color)
{
    return QColor::fromRgba(color).name(qAlpha(color) == 0xFF ? QColor::HexRgb : QColor::HexArgb);
}

// Every text names its colour, so the picture reads the same under either theme.
QLabel *lessonImageText(const QString &text, TextRole role, QRgb color, const QString &name,
    Qt::Alignment alignment = Qt::AlignLeft, bool italic = false)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    // Wrapping makes the label's height depend on its width, which is why the card is measured by
    // height for width later.
    label->setWordWrap(true);
    label->setAlignment(alignment | Qt::AlignVCenter);
    AppTypography::setRole(label, role);
    // Set on the label itself, so it wins over the rules the label inherits from the card's style
    // sheet.
    label->setStyleSheet(QStringLiteral("QLabel{color:%1;font-style:%2;background:transparent;}")
            .arg(lessonImageHex(color), italic ? QStringLiteral("italic") : QStringLiteral("normal")));
    return label;
}

QFrame *lessonImageBox(const QString &name, const QString &rules)
{
    auto *box = new QFrame;
    box->setObjectName(name);
    // The selector names this one frame. Without it the border and background would also reach the
    // labels inside, since QLabel is a QFrame.
    box->setStyleSheet(QStringLiteral("QFrame#%1{%2}").arg(name, rules));
    return box;
}

QRgb lessonImageInk()
{
    return AppThemeColors::light().textPrimary.rgba();
}

QWidget *lessonImageTitle(const LessonExportData &data)
{
    QFrame *box = lessonImageBox(QStringLiteral("lessonImageTitleBlock"),
        QStringLiteral("background:#E3F2FD;border-top-left-radius:12px;border-top-right-radius:12px;"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    column->addWidget(lessonImageText(L()->excelTitle(data.memberName), TextRole::pictureTitle, 0xFF2196F3,
        QStringLiteral("lessonImageTitle"), Qt::AlignHCenter));
    // An export by count is described by its number of records; every other type shows its time
    // range.
    const QString subtitle
        = data.exportType == ExportTypeEnum::COUNT ? data.getCountString() : data.getTimeRangeString();
    column->addWidget(lessonImageText(subtitle, TextRole::bodyLarge, lessonImageInk(), QStringLiteral("lessonImageSubtitle"),
        Qt::AlignHCenter));
    return box;
}

// Builds the card of one record. A missing title gets a placeholder, the time line needs both a
// start and an end, and a reason appears only for an unsigned record that has a non-empty one.
// Position is the number printed in the circle, counted from 1.
QWidget *lessonImageItem(const LessonRecordEntity &record, int position)
{
    const auto l = L();
    QFrame *card = lessonImageBox(QStringLiteral("lessonImageRecord"),
        QStringLiteral("background:#FFFFFF;border:1px solid #E0E0E0;border-radius:8px;"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    auto *first = new QHBoxLayout;
    first->setSpacing(8);
    QLabel *number = lessonImageText(QString::number(position), TextRole::smallBold, 0xFF1976D2,
        QStringLiteral("lessonImageNumber"), Qt::AlignHCenter);
    number->setWordWrap(false);
    number->setFixedSize(24, 24);
    // The added rule has the same selector, so its background replaces the transparent one while
    // the text colour from the first rule stays. A radius of 12 on a 24 by 24 label makes a full
    // circle.
    number->setStyleSheet(number->styleSheet() + QStringLiteral("QLabel{background:#BBDEFB;border-radius:12px;}"));
    first->addWidget(number, 0, Qt::AlignTop);
    // The stretch of 1 gives the title all the width the number leaves, so a long title wraps
    // beside the circle.
    first->addWidget(lessonImageText(record.title ? *record.title : l->excelNoTitle(), TextRole::nameTitle, lessonImageInk(),
                         QStringLiteral("lessonImageRecordTitle")),
        1);
    column->addLayout(first);

    if (record.startTime && record.endTime)
        column->addWidget(lessonImageText(record.getLessonRecordTimeStr(), TextRole::bodySmall, 0xFF757575,
            QStringLiteral("lessonImageTime")));

    // Only state 1 counts as signed in; any other value takes the unsigned wording, colours and
    // zero hours below.
    const bool isSigned = record.state == 1;
    auto *status = new QHBoxLayout;
    status->setSpacing(8);
    QLabel *badge = lessonImageText(isSigned ? l->posterSignedIn() : l->posterNotSignedIn(), TextRole::smallBold,
        isSigned ? 0xFF388E3C : 0xFFF57C00, QStringLiteral("lessonImageBadge"));
    badge->setWordWrap(false);
    badge->setStyleSheet(badge->styleSheet()
        + QStringLiteral("QLabel{background:%1;border-radius:4px;padding:2px 8px;}")
              .arg(isSigned ? QStringLiteral("#C8E6C9") : QStringLiteral("#FFE0B2")));
    status->addWidget(badge);
    // The order of the tests matters: an unsigned record shows zero hours even when it belongs to
    // a subscription. Only a signed record outside a subscription shows the hours it used.
    const QString hours = !isSigned                 ? l->posterZeroHours()
                          : record.isSubscription() ? l->subPeriodDefault()
                                                    : l->posterHoursReduced(record.reduceHourText());
    status->addWidget(lessonImageText(hours,
        TextRole::labelBold, isSigned ? 0xFF388E3C : 0xFF757575, QStringLiteral("lessonImageHours")));
    // Takes up the spare width, keeping the badge and the hours together at the left.
    status->addStretch(1);
    column->addLayout(status);

    if (!isSigned && record.reason && !record.reason->isEmpty())
        column->addWidget(lessonImageText(l->posterReason(*record.reason), TextRole::small, 0xFF757575,
            QStringLiteral("lessonImageReason"), Qt::AlignLeft, true));
    return card;
}

QWidget *lessonImageList(const LessonExportData &data)
{
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("lessonImageList"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(16, 0, 16, 0);
    column->setSpacing(8);
    column->addWidget(lessonImageText(L()->posterLessonDetail(), TextRole::nameTitle, 0xFF616161,
        QStringLiteral("lessonImageListHeading")));
    // Records keep the order they have in the data, and index 0 is numbered 1. With no records
    // only the heading is left.
    for (qsizetype i = 0; i < data.records.size(); ++i)
        column->addWidget(lessonImageItem(data.records[i], int(i) + 1));
    return list;
}

// The outer widget exists only to carry the side margins of 16, so the tinted box lines up with
// the record cards while the title and the app block span the full width.
QWidget *lessonImageSummary(const LessonExportData &data)
{
    const auto l = L();
    auto *outer = new QWidget;
    auto *margin = new QVBoxLayout(outer);
    margin->setContentsMargins(16, 0, 16, 0);
    QFrame *box = lessonImageBox(QStringLiteral("lessonImageSummary"),
        QStringLiteral("background:#E8F5E9;border:1px solid #A5D6A7;border-radius:8px;"));
    margin->addWidget(box);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(6);
    const QString line = QStringLiteral("lessonImageSummaryLine");
    column->addWidget(lessonImageText(l->posterSummary(), TextRole::nameTitle, 0xFF388E3C, line, Qt::AlignHCenter));
    column->addWidget(lessonImageText(l->posterRecordCount(int(data.records.size())), TextRole::bodySmall, lessonImageInk(),
        line, Qt::AlignHCenter));
    column->addWidget(lessonImageText(
        l->posterSigninSummary(data.getCompletedLessonsCount(), data.getIncompleteLessonsCount()), TextRole::bodySmall,
        lessonImageInk(), line, Qt::AlignHCenter));
    column->addWidget(
        lessonImageText(data.getTotalLessonHoursString(), TextRole::nameTitle, 0xFF388E3C, line, Qt::AlignHCenter));
    column->addWidget(lessonImageText(l->excelExportTimeLabel(data.getExportTimeString()), TextRole::small, 0xFF757575,
        line, Qt::AlignHCenter));
    return outer;
}

QWidget *lessonImageAppInfo()
{
    // Read before any widget is made, so a throw here leaves no parentless box behind. The
    // exception passes through buildImageWidget, whose unique_ptr frees the sections already
    // added, and exportToImage turns it into a message.
    const QPixmap qr(QStringLiteral(":/assets/images/ercode.png"));
    if (qr.isNull())
        throw std::runtime_error("cannot read assets/images/ercode.png");
    QFrame *box = lessonImageBox(QStringLiteral("lessonImageAppInfo"),
        QStringLiteral("background:#448AFF;border-bottom-left-radius:12px;border-bottom-right-radius:12px;"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    auto *code = new QLabel;
    code->setObjectName(QStringLiteral("lessonImageQr"));
    code->setFixedSize(60, 60);
    // Scales the picture to the fixed 60 by 60 square whatever its own size.
    code->setScaledContents(true);
    code->setPixmap(qr);
    code->setStyleSheet(QStringLiteral("QLabel{background:#FFFFFF;}"));
    row->addWidget(code, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    // The colours here are partly transparent black, so the blue of the box shows through the
    // letters a little.
    texts->addWidget(lessonImageText(L()->appName(), TextRole::nameTitle, 0xDD000000, QStringLiteral("lessonImageAppName")));
    texts->addWidget(lessonImageText(L()->posterSlogan(), TextRole::small, 0xE6000000, QStringLiteral("lessonImageSlogan")));
    row->addLayout(texts, 1);
    return box;
}
} // namespace

std::unique_ptr<QWidget> LessonImageExport::buildImageWidget(const LessonExportData &data)
{
    const AppThemeColors &light = AppThemeColors::light();
    auto card = std::make_unique<QFrame>();
    card->setObjectName(QStringLiteral("lessonImageCard"));
    // The card has no parent to inherit a look from, so it carries the light palette and style
    // sheet itself and its children take them from it.
    card->setPalette(AppTheme::palette(light, false));
    card->setStyleSheet(AppTheme::styleSheet(light, false)
        + QStringLiteral("QFrame#lessonImageCard{background:#FFFFFF;border-radius:12px;}"));
    auto *column = new QVBoxLayout(card.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(lessonImageTitle(data));
    column->addWidget(lessonImageList(data));
    column->addWidget(lessonImageSummary(data));
    column->addWidget(lessonImageAppInfo());

    // The width must be fixed before measuring, because wrapped text has no definite height until
    // its width is known.
    card->setFixedWidth(cardWidth);
    card->ensurePolished();
    column->activate();
    // Asks how tall the whole column is at 400 wide, margins included. If no item depends on
    // width, the plain size hint is enough.
    const int height = column->hasHeightForWidth() ? column->totalHeightForWidth(cardWidth)
                                                   : column->totalSizeHint().height();
    card->resize(cardWidth, height);
    // Lays the sections out again in the final size, since the first pass ran before the height
    // was known.
    column->activate();
    return card;
}

// Takes the data by value, so the records stay valid in the coroutine however long it is
// suspended. The scope object keeps the loading message up until the coroutine ends, across both
// awaits.
QCoro::Task<std::optional<QByteArray>> LessonImageExport::exportToImage(LessonExportData data)
{
    LoadingScope loading(L()->posterGenerating());
    // Lets the overlay show before the card is laid out.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    QString failure;
    try {
        const std::unique_ptr<QWidget> card = buildImageWidget(data);
        // The card is a local of the coroutine and so outlives the whole capture. At a ratio of 2,
        // a card of 400 by 1000 becomes a picture of 800 by 2000 pixels.
        co_return co_await RepaintBoundaryUtils::capturePng(card.get(), pixelRatio);
    } catch (const std::exception &error) {
        // The text is copied because the exception object ends with the handler. By the time the
        // message is shown the card has been destroyed as well.
        failure = QString::fromUtf8(error.what());
    }
    LoadingOverlay::notifyError(L()->posterExportFailed(failure));
    co_return std::nullopt;
}

QCoro::Task<void> LessonImageExport::saveImageToGallery(QByteArray bytes, QString name)
{
    LoadingScope loading(L()->posterSavingToAlbum());
    // Its own message (where the file went, or why it was not written) replaces the spinner.
    co_await RepaintBoundaryUtils::saveImage(std::move(bytes), std::move(name));
}
