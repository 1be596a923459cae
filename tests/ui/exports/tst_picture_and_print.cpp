// Pictures of widgets, saving them to the user's folders, printing them as one A4 landscape
// page, and the share anchor of a real window.
#include "test_registry.h"
#include "core/app/app_clipboard.h"
#include "core/app/clock.h"
#include "core/app/file_revealer.h"
#include "core/app/service_locator.h"
#include "core/service/personal_data_export_service.h"
#include "recording_overlay.h"
#include "ui/export/print_dialog_session.h"
#include "ui/export/print_utils.h"
#include "ui/export/repaint_boundary_utils.h"
#include "ui/routers/navigator.h"
#include "test_env.h"

#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPointer>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTransform>
#include <QTest>
#include <QWidget>
#include <stdexcept>

using TestEnv::await;

namespace {
constexpr qint64 pictureSavedAt = 1765000000123;

// A child QWidget paints no background of its own, so autoFillBackground is what brings the
// palette's Window colour into the picture. Without a parent, the caller has to hand the widget to
// a layout or a smart pointer.
QWidget *pictureFilled(const QColor &color, QWidget *parent = nullptr)
{
    auto *widget = new QWidget(parent);
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    return widget;
}

// The PNG is encoded in memory and is one solid colour, so tests that use it judge size, placement
// and bytes, not content. Two sizes give two different byte strings, which the overwrite check in
// saveImageWritesTheBytesIntoDownloads relies on.
QByteArray picturePng(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A file that cannot be opened reads as empty, so a missing picture fails the comparison with the
// expected bytes instead of stopping the run.
QByteArray pictureRead(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Where the page's one picture lands, in PDF points (origin at the bottom left): the matrices
// of the content stream that draws it, composed.
QRectF printPlacedPicture(const QByteArray &pdf)
{
    // This also matches the tail of each endstream keyword. What follows there does not inflate,
    // so it gives empty content and is skipped by the Do test below.
    const QRegularExpression streams(QStringLiteral("stream\\r?\\n"));
    const QRegularExpression matrix(QStringLiteral("([-0-9.]+) ([-0-9.]+) ([-0-9.]+) ([-0-9.]+) ([-0-9.]+) ([-0-9.]+) cm"));
    // Latin-1 maps each byte to one character, so offsets found in the text are also byte offsets
    // in pdf. A multi-byte decoding such as UTF-8 would break the mid() call below.
    const QString text = QString::fromLatin1(pdf);
    for (const QRegularExpressionMatch &found : streams.globalMatch(text)) {
        const qsizetype start = found.capturedEnd();
        const QByteArray raw = pdf.mid(start, pdf.indexOf("endstream", start) - start);
        // These four bytes are read big-endian, so 0x7f in the first one announces 0x7f000000
        // bytes.
        QByteArray sized(4, 0);
        sized[0] = char(0x7f); // qUncompress wants the expected size first; an upper bound does
        const QString content = QString::fromLatin1(qUncompress(sized + raw));
        // Do is the PDF operator that paints an image object. Streams without it, such as the
        // image data itself, say nothing about placement.
        if (!content.contains(QLatin1String(" Do")))
            continue;
        // Each cm acts on coordinates before the earlier ones do, hence the new matrix on the left
        // of the product. With "1 0 0 1 10 20 cm" and then "100 0 0 50 0 0 cm", the corner (1, 1)
        // is first scaled to (100, 50) and then moved to (110, 70).
        QTransform placed;
        for (const QRegularExpressionMatch &m : matrix.globalMatch(content.left(content.indexOf(QLatin1String(" Do")))))
            placed = QTransform(m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                         m.captured(4).toDouble(), m.captured(5).toDouble(), m.captured(6).toDouble())
                * placed;
        // PDF paints an image into the unit square, so mapping that square gives the picture's box
        // on the page. mapRect returns a normalised box even when a matrix flips the y axis.
        return placed.mapRect(QRectF(0, 0, 1, 1));
    }
    // With no painted picture the box is empty, and its zero width and height fail the size checks
    // of the caller.
    return {};
}

// Both calls are needed: removeRecursively() clears a folder, while QFile::remove() clears the
// plain file that saveImageFailureIsAToast leaves under the same name. A path that does not exist
// is no error. The deletion is real, so QDir::home() must be a folder meant for tests.
void pictureReset(const QString &path)
{
    QDir(path).removeRecursively();
    QFile::remove(path);
}
} // namespace

// Each test runs between init() and cleanup(). init() puts recorders in place of the overlay, the
// folder opener, the clipboard and the printer, and the tests then compare what was recorded.
// Nothing recorded carries over from one test to the next.
class TestPictureAndPrint : public QObject {
    Q_OBJECT

private:
    // Borrowed from the shared_ptr handed to the ServiceLocator, so it is valid only from init()
    // until cleanup() clears the locator.
    RecordingOverlay *overlay = nullptr;
    QStringList revealed;
    int copies = 0;
    QList<QByteArray> printed;

private Q_SLOTS:
    // The folders are removed as well as the recorders reset, because the save tests depend on
    // which of Downloads and Documents exist and on no earlier picture holding the name.
    void init()
    {
        auto recording = std::make_shared<RecordingOverlay>();
        overlay = recording.get();
        ServiceLocator::instance().put<LoadingOverlay>(recording);
        revealed.clear();
        copies = 0;
        printed.clear();
        FileRevealer::setHandlerForTesting([this](const QString &path) { revealed << path; });
        AppClipboard::setHandlerForTesting([this](std::unique_ptr<QMimeData>) { ++copies; });
        PrintUtils::setPrintHandlerForTesting([this](const QByteArray &pdf) { printed << pdf; });
        pictureReset(QDir::home().filePath(QStringLiteral("Downloads")));
        pictureReset(QDir::home().filePath(QStringLiteral("Documents")));
    }

    // The handlers capture this, so they are replaced by empty ones before the test object can go
    // away.
    void cleanup()
    {
        ServiceLocator::instance().clear();
        FileRevealer::setHandlerForTesting({});
        AppClipboard::setHandlerForTesting({});
        PrintUtils::setPrintHandlerForTesting({});
    }

    // A ratio left out means the window's own. That row expects 400 x 300 pixels from a 400 x 300
    // widget, which holds where the screen's ratio is 1. At 1.5 the same widget gives 600 x 450.
    void captureDrawsAHiddenWidgetAtTheRatio_data()
    {
        QTest::addColumn<std::optional<qreal>>("ratio");
        QTest::addColumn<QSize>("pixels");
        QTest::newRow("window's") << std::optional<qreal>() << QSize(400, 300);
        QTest::newRow("1.5") << std::optional<qreal>(1.5) << QSize(600, 450);
        QTest::newRow("2") << std::optional<qreal>(2.0) << QSize(800, 600);
    }

    void captureDrawsAHiddenWidgetAtTheRatio()
    {
        QFETCH(std::optional<qreal>, ratio);
        QFETCH(QSize, pixels);
        // Never shown: the layout still places the two halves.
        std::unique_ptr<QWidget> view(pictureFilled(Qt::white));
        auto *row = new QHBoxLayout(view.get());
        // With no margins and no spacing the two halves meet exactly at half the width, which the
        // sampled points below count on.
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addWidget(pictureFilled(Qt::blue));
        row->addWidget(pictureFilled(Qt::green));
        view->resize(400, 300);

        const QImage picture
            = QImage::fromData(TestEnv::await(RepaintBoundaryUtils::capturePng(view.get(), ratio)), "PNG");
        QCOMPARE(picture.size(), pixels);
        // The samples are the centres of the two halves, far from the seam. At ratio 1.5 they are
        // (150, 225) and (450, 225) in a picture 600 wide, whose seam is at 300.
        QCOMPARE(picture.pixelColor(pixels.width() / 4, pixels.height() / 2), QColor(Qt::blue));
        QCOMPARE(picture.pixelColor(pixels.width() * 3 / 4, pixels.height() / 2), QColor(Qt::green));
        // Capturing must not show the widget as a side effect.
        QVERIFY(!view->isVisible());
    }

    void captureWithoutAWidgetFails()
    {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, RepaintBoundaryUtils::captureImage(nullptr));
    }

    // The first column lists the folders that exist beforehand. Downloads wins when both exist,
    // Documents serves when it is the only one, and with neither Downloads is created.
    void saveImageWritesTheBytesIntoDownloads_data()
    {
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("expected");
        QTest::newRow("downloads") << QStringList{QStringLiteral("Downloads"), QStringLiteral("Documents")}
                                   << QStringLiteral("Downloads");
        QTest::newRow("documents when no downloads") << QStringList{QStringLiteral("Documents")}
                                                     << QStringLiteral("Documents");
        QTest::newRow("neither: downloads made") << QStringList() << QStringLiteral("Downloads");
    }

    void saveImageWritesTheBytesIntoDownloads()
    {
        QFETCH(QStringList, folders);
        QFETCH(QString, expected);
        for (const QString &folder : folders)
            QVERIFY(QDir::home().mkpath(folder));
        const QByteArray bytes = picturePng(QSize(7, 5));
        // The name says what it shows, cleaned of what would mislead or escape the folder.
        await(RepaintBoundaryUtils::saveImage(bytes, QStringLiteral("../张三\u202E_课程记录")));

        // The leading "../" and the right-to-left override U+202E are gone from the name, and
        // ".png" has been added.
        const QString path = QDir(QDir::home().filePath(expected)).filePath(QStringLiteral("张三_课程记录.png"));
        QCOMPARE(pictureRead(path), bytes);
        // The recorded event joins the kind, the text and, after the bar, the label of the action
        // button. The single entry also proves that no second message was given.
        QCOMPARE(overlay->events, QStringList{QStringLiteral("toast:已保存到：") + path + QStringLiteral("|打开文件夹")});
        // Saved and offered: nothing opens and the clipboard is left alone until 打开文件夹.
        QVERIFY(revealed.isEmpty());
        QCOMPARE(copies, 0);
        QVERIFY(overlay->lastAction);
        // Running the action stands for pressing the button; only now may the path reach the
        // revealer.
        overlay->lastAction();
        QCOMPARE(revealed, QStringList{path});
        QCOMPARE(copies, 0);

        // Saved again: beside the first, never over it.
        await(RepaintBoundaryUtils::saveImage(picturePng(QSize(3, 3)), QStringLiteral("../张三\u202E_课程记录")));
        // The second picture is 3 x 3 and the first 7 x 5, so their bytes differ and an overwrite
        // would show here.
        QCOMPARE(pictureRead(path), bytes);
        QVERIFY(QFile::exists(QDir(QDir::home().filePath(expected)).filePath(QStringLiteral("张三_课程记录 (2).png"))));
    }

    // Without the third argument this setup would save into Documents, as the "documents when no
    // downloads" row shows. The folder given must override that choice.
    void saveImageIntoAFolderGivenMakesIt()
    {
        // Documents exists and Downloads does not: a caller that names a folder still gets it.
        QVERIFY(QDir::home().mkpath(QStringLiteral("Documents")));
        const QString downloads = QDir::home().filePath(QStringLiteral("Downloads"));
        await(RepaintBoundaryUtils::saveImage(picturePng(QSize(2, 2)), QStringLiteral("海报"), downloads));
        const QString path = QDir(downloads).filePath(QStringLiteral("海报.png"));
        QVERIFY(QFile::exists(path));
        QVERIFY(QDir(QDir::home().filePath(QStringLiteral("Documents"))).isEmpty());
        QCOMPARE(overlay->events, QStringList{QStringLiteral("toast:已保存到：") + path + QStringLiteral("|打开文件夹")});
        QVERIFY(revealed.isEmpty());
    }

    // init() has removed both folders, so Downloads would have to be created, and the plain file
    // of that name prevents it. The awaited call still returns normally: the failure goes to the
    // overlay, not to the caller.
    void saveImageFailureIsAToast()
    {
        // A file where the downloads folder would be made.
        QFile blocker(QDir::home().filePath(QStringLiteral("Downloads")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        await(RepaintBoundaryUtils::saveImage(picturePng(QSize(2, 2)), QStringLiteral("课表")));
        QCOMPARE(overlay->events.size(), 1);
        // The reason in the app's language, never an internal English text.
        QCOMPARE(overlay->events.first(), QStringLiteral("error:保存失败: 无法创建保存位置"));
        QVERIFY(revealed.isEmpty());
    }

    // The area is 793.89 x 547.28, an A4 landscape page of 841.89 x 595.28 points less 24 on each
    // side. A 1000 x 100 picture is scaled by 0.79389 to a height of 79.389 and starts at y =
    // 233.9455. A 20 x 10 one grows to 793.89 x 396.945, starting at y = 75.1675.
    void fitKeepsTheAspectAndCentres_data()
    {
        QTest::addColumn<QSizeF>("picture");
        QTest::addColumn<QRectF>("fitted");
        const qreal width = 793.89;
        const qreal height = 547.28;
        QTest::newRow("wide") << QSizeF(1000, 100) << QRectF(0, (height - 79.389) / 2, width, 79.389);
        QTest::newRow("tall") << QSizeF(100, 1000) << QRectF((width - 54.728) / 2, 0, 54.728, height);
        QTest::newRow("small, scaled up") << QSizeF(20, 10) << QRectF(0, (height - width / 2) / 2, width, width / 2);
    }

    void fitKeepsTheAspectAndCentres()
    {
        QFETCH(QSizeF, picture);
        QFETCH(QRectF, fitted);
        const QRectF area(0, 0, 793.89, 547.28);
        const QRectF got = PrintUtils::fitRect(picture, area);
        const qreal tolerance = 0.01;
        // All four edges are checked in one condition so that a failure prints the whole
        // rectangle.
        QVERIFY2(qAbs(got.x() - fitted.x()) < tolerance && qAbs(got.y() - fitted.y()) < tolerance
                && qAbs(got.width() - fitted.width()) < tolerance && qAbs(got.height() - fitted.height()) < tolerance,
            qPrintable(QStringLiteral("%1 %2 %3 %4").arg(got.x()).arg(got.y()).arg(got.width()).arg(got.height())));
    }

    void pdfIsOneA4LandscapePage()
    {
        const QByteArray pdf = PrintUtils::lessonTablePdf(picturePng(QSize(1000, 100)));
        QVERIFY(pdf.startsWith("%PDF"));
        // The character after /Page is part of each pattern because the page tree node is /Type
        // /Pages, which a bare search would count as a page too.
        QCOMPARE(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page ")
                + pdf.count("/Type /Page/") + pdf.count("/Type /Page>"),
            1);
        const QRegularExpressionMatch box = QRegularExpression(
            QStringLiteral("/MediaBox \\[\\s*0 0 ([0-9.]+) ([0-9.]+)\\s*\\]")).match(QString::fromLatin1(pdf));
        QVERIFY(box.hasMatch());
        // A tolerance of one point accepts a page size written in whole points.
        QVERIFY2(qAbs(box.captured(1).toDouble() - 841.89) < 1 && qAbs(box.captured(2).toDouble() - 595.28) < 1,
            qPrintable(box.captured(0)));
        QVERIFY(pdf.contains("/Subtype /Image"));
    }

    // The sizes are those of the fit test, since the page leaves the same 793.89 x 547.28 inside
    // its margins: the wide picture fills the width, the tall one the height.
    void pdfPictureSpansTheMarginsAndIsCentred_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSizeF>("placed");
        QTest::newRow("wide") << QSize(1000, 100) << QSizeF(793.89, 79.389);
        QTest::newRow("tall") << QSize(100, 1000) << QSizeF(54.728, 547.28);
    }

    void pdfPictureSpansTheMarginsAndIsCentred()
    {
        QFETCH(QSize, picture);
        QFETCH(QSizeF, placed);
        const QRectF got = printPlacedPicture(PrintUtils::lessonTablePdf(picturePng(picture)));
        const QString where = QStringLiteral("%1 %2 %3 %4").arg(got.x()).arg(got.y()).arg(got.width()).arg(got.height());
        QVERIFY2(qAbs(got.width() - placed.width()) < 0.05 && qAbs(got.height() - placed.height()) < 0.05,
            qPrintable(where));
        // Qt writes the page 842 x 595 points, whole points; the centre is within that rounding.
        QVERIFY2(qAbs(got.center().x() - 841.89 / 2) < 0.5 && qAbs(got.center().y() - 595.28 / 2) < 0.5, qPrintable(where));
        // The origin is at the bottom left, so top(), the smaller y, is the picture's lower edge
        // on the page. The margin is 24 points; the limit for y is looser because the page height
        // is rounded from 595.28 to 595.
        QVERIFY2(got.left() > 23.9 && got.top() > 23.5, qPrintable(where));
    }

    void printHandsThePdfOnOrSaysWhyNot()
    {
        await(PrintUtils::printLessonTableImage(picturePng(QSize(100, 1000))));
        QCOMPARE(printed.size(), 1);
        QVERIFY(printed.first().startsWith("%PDF"));
        QVERIFY(overlay->events.isEmpty());

        // Bytes that do not decode never reach the print handler, so the count stays at 1 and the
        // reason goes to the overlay.
        await(PrintUtils::printLessonTableImage("not a picture"));
        QCOMPARE(printed.size(), 1);
        QCOMPARE(overlay->errors(), QStringList{QStringLiteral("打印失败: cannot read the picture")});

        // An exception from the handler must also end as a message, with its text after the
        // prefix. cleanup() removes this handler again.
        PrintUtils::setPrintHandlerForTesting([](const QByteArray &) { throw std::runtime_error("printer offline"); });
        await(PrintUtils::printLessonTableImage(picturePng(QSize(3, 3))));
        QCOMPARE(overlay->errors().last(), QStringLiteral("打印失败: printer offline"));
    }

    // The print dialog comes from its own module: a dialog over the window for an A4 page of the
    // named job, gone with its session, before the printer it points at.
    void printDialogOpensFromItsModule()
    {
        QWidget window;
        std::unique_ptr<PrintDialogSession> session =
            PrintDialogSession::open(&window, QStringLiteral("Document"));
        // QPointer turns null when the dialog is deleted. The parent window is still alive at the
        // reset below, so a null pointer there shows that the session deleted it.
        QPointer<QDialog> dialog = session->dialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->parentWidget(), &window);
        QCOMPARE(session->printer()->pageLayout().pageSize().id(), QPageSize::A4);
        session.reset();
        QVERIFY(dialog.isNull());
    }

    // The anchor is a 2 x 2 rectangle, centred across the window and touching its bottom edge. For
    // 961 x 641 that is x = 961 / 2 - 1 = 479.5 and y = 641 - 2 = 639; the odd width shows that
    // the half is not rounded away.
    void anchorSitsOnTheWindowsBottomEdge()
    {
        QWidget window;
        auto *stack = new QStackedWidget(&window);
        // sharePositionOrigin() takes no window, so the test registers a navigator whose stack
        // sits in the one to be measured.
        auto navigator = std::make_shared<Navigator>(RouteTable(), stack);
        ServiceLocator::instance().put<RouteNavigator>(navigator);
        window.resize(961, 641);
        QCOMPARE(PersonalDataExportService::sharePositionOrigin(), QRectF(479.5, 639, 2, 2));
        window.resize(1280, 800);
        QCOMPARE(PersonalDataExportService::sharePositionOrigin(), QRectF(639, 798, 2, 2));
    }
};

KESTROVA_TEST_MAIN(TestPictureAndPrint)
#include "tst_picture_and_print.moc"
