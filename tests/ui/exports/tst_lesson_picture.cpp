// A student's record picture: what it says, its size at any length, and that it stays a light
// card under the dark look.
#include "test_registry.h"
#include "core/app/service_locator.h"
#include "recording_overlay.h"
#include "test_env.h"
#include "ui/export/lesson_image_export.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTest>

using TestEnv::await;

namespace {
// Builds a record from only what a test cares about: a missing state, title, hours or reason stays
// an empty optional, and "timed" set to false leaves both times unset. Timed records share one
// hour, from 9:30 to 10:30.
LessonRecordEntity pictureRecord(std::optional<int> state, std::optional<QString> title,
    std::optional<double> hours = std::nullopt, std::optional<QString> reason = std::nullopt, bool timed = true)
{
    LessonRecordEntity record;
    record.title = std::move(title);
    record.state = state;
    record.reduceHour = hours;
    record.reason = std::move(reason);
    if (timed) {
        record.startTime = QDateTime(QDate(2024, 1, 5), QTime(9, 30));
        record.endTime = QDateTime(QDate(2024, 1, 5), QTime(10, 30));
    }
    return record;
}

// Wraps the records with a fixed student, period and export time so that the expected texts can be
// written out. The last argument, 10, shows up as "最近10节" when the type is COUNT; with TIME_RANGE
// the period is shown in its place.
LessonExportData pictureData(QList<LessonRecordEntity> records, double total, ExportTypeEnum type)
{
    return LessonExportData(QDateTime(QDate(2024, 1, 5), QTime(8, 0)), QDateTime(QDate(2024, 2, 4), QTime(8, 0)),
        QStringLiteral("小明"), std::move(records), total, QDateTime(QDate(2024, 2, 4), QTime(14, 30)), type, 10);
}

// Collects the texts of all labels that share a name, at any depth. The lists come back in the
// order of the widget tree, so comparing them checks the order of the records too.
QStringList pictureTexts(const QWidget *root, const QString &name)
{
    QStringList found;
    for (const QLabel *label : root->findChildren<QLabel *>(name))
        found << label->text();
    return found;
}

// Runs the whole export and decodes the result. A failed export gives a null image of width 0,
// which the size checks then catch.
QImage picturePngOf(const LessonExportData &data)
{
    const std::optional<QByteArray> png = await(LessonImageExport::exportToImage(data));
    return png ? QImage::fromData(*png, "PNG") : QImage();
}
} // namespace

class TestLessonPicture : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The export looks up a loading overlay, and this one records the calls so a test can read
    // them.
    void init() { ServiceLocator::instance().put<LoadingOverlay>(std::make_shared<RecordingOverlay>()); }
    // Restores the light look here and not in the dark test, so it also happens when that test
    // stops at a failed check.
    void cleanup()
    {
        AppTheme::apply(*qApp, false);
        ServiceLocator::instance().clear();
    }

    void thePictureSaysWhatTheRecordsAre()
    {
        // Three records for the different branches: signed without hours but with a reason,
        // unsigned without a title, and state 3 with an empty reason and no times.
        const QList<LessonRecordEntity> records{
            pictureRecord(1, QStringLiteral("钢琴"), std::nullopt, QStringLiteral("不写")),
            pictureRecord(0, std::nullopt, 1.0, QStringLiteral("生病")),
            pictureRecord(3, QStringLiteral("乐理"), 1.0, QStringLiteral(""), false),
        };
        const std::unique_ptr<QWidget> card
            = LessonImageExport::buildImageWidget(pictureData(records, 1.24, ExportTypeEnum::TIME_RANGE));
        QCOMPARE(pictureTexts(card.get(), QStringLiteral("lessonImageTitle")), QStringList{QStringLiteral("小明的课程记录")});
        QCOMPARE(pictureTexts(card.get(), QStringLiteral("lessonImageSubtitle")),
            QStringList{QStringLiteral("2024年1月5日 至 2024年2月4日")});
        // A record without a title gets the placeholder "无标题".
        QCOMPARE(pictureTexts(card.get(), QStringLiteral("lessonImageRecordTitle")),
            (QStringList{QStringLiteral("钢琴"), QStringLiteral("无标题"), QStringLiteral("乐理")}));
        QCOMPARE(pictureTexts(card.get(), QStringLiteral("lessonImageNumber")),
            (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
        // Only state 1 counts as signed; states 0 and 3 both show the unsigned badge.
        QCOMPARE(pictureTexts(card.get(), QStringLiteral("lessonImageBadge")),
            (QStringList{QStringLiteral("已签到"), QStringLiteral("未签到"), QStringLiteral("未签到")}));
        // The signed record has no hours and is printed as "-0.0课时". The other two carry 1.0 but
        // show 0, as an unsigned record uses up no hours.
        QCOMPARE(pictureTexts(card.get(), QStringLiteral("lessonImageHours")),
            (QStringList{QStringLiteral("-0.0课时"), QStringLiteral("0课时"), QStringLiteral("0课时")}));
        // Untimed records have no time line; a signed record's reason and an empty one stay out.
        QCOMPARE(pictureTexts(card.get(), QStringLiteral("lessonImageTime")).size(), 2);
        QCOMPARE(pictureTexts(card.get(), QStringLiteral("lessonImageReason")), QStringList{QStringLiteral("原因: 生病")});
        // The total is the number passed in, not a sum over the records: 1.24 is shown as 1.2,
        // though the records carry 2.0 hours between them. The count line splits 3 into 1 signed
        // and 2 unsigned.
        QCOMPARE(pictureTexts(card.get(), QStringLiteral("lessonImageSummaryLine")),
            (QStringList{QStringLiteral("汇总信息"), QStringLiteral("共3条记录"), QStringLiteral("已签到1条，未签到2条"),
                QStringLiteral("共消耗了1.2课时"), QStringLiteral("导出时间: 2024年2月4日 14:30")}));
        QCOMPARE(pictureTexts(card.get(), QStringLiteral("lessonImageAppName")), QStringList{QStringLiteral("晴舟")});

        // With COUNT the subtitle names the requested 10 lessons even though only one record is
        // given. The total 1.26 rounds up to 1.3 on the fourth summary line.
        const std::unique_ptr<QWidget> byCount
            = LessonImageExport::buildImageWidget(pictureData(records.mid(0, 1), 1.26, ExportTypeEnum::COUNT));
        QCOMPARE(pictureTexts(byCount.get(), QStringLiteral("lessonImageSubtitle")), QStringList{QStringLiteral("最近10节")});
        QCOMPARE(pictureTexts(byCount.get(), QStringLiteral("lessonImageSummaryLine")).at(3), QStringLiteral("共消耗了1.3课时"));
    }

    // The picture's sizes and weights, now through the theme's text roles.
    void itKeepsItsTextSizes()
    {
        const std::unique_ptr<QWidget> card = LessonImageExport::buildImageWidget(
            pictureData({pictureRecord(0, QStringLiteral("钢琴"), 1.0, QStringLiteral("生病"))}, 1, ExportTypeEnum::COUNT));
        // The widget is never shown, so its style has to be applied by hand before the fonts can
        // be read. The same goes for each label in the loop.
        card->ensurePolished();
        const struct {
            const char *name;
            int pixels;
            QFont::Weight weight;
        } expected[] = {{"lessonImageTitle", 20, QFont::Bold},     {"lessonImageSubtitle", 16, QFont::Normal},
                        {"lessonImageRecordTitle", 16, QFont::Bold}, {"lessonImageNumber", 12, QFont::Bold},
                        {"lessonImageTime", 14, QFont::Normal},      {"lessonImageHours", 14, QFont::Bold},
                        {"lessonImageReason", 12, QFont::Normal},    {"lessonImageAppName", 16, QFont::Bold}};
        for (const auto &text : expected) {
            auto *label = card->findChild<QLabel *>(QString::fromLatin1(text.name));
            QVERIFY2(label, text.name);
            label->ensurePolished();
            QCOMPARE(label->font().pixelSize(), text.pixels);
            QCOMPARE(label->font().weight(), text.weight);
        }
        QVERIFY(card->findChild<QLabel *>(QStringLiteral("lessonImageReason"))->font().italic());
    }

    void itIs800WideAndGrowsWithTheRecords()
    {
        // The cast holds because init() registered a RecordingOverlay.
        auto *overlay = static_cast<RecordingOverlay *>(LoadingOverlay::find());
        const QImage one = picturePngOf(pictureData({pictureRecord(1, QStringLiteral("a"), 1.0)}, 1, ExportTypeEnum::COUNT));
        // Checked before the second export, which would add its own events to the list.
        QCOMPARE(overlay->events, (QStringList{QStringLiteral("loading:正在生成图片..."), QStringLiteral("dismiss")}));
        QList<LessonRecordEntity> many;
        for (int i = 0; i < 30; ++i)
            many << pictureRecord(i % 2, QStringLiteral("课 %1").arg(i), 1.0, QStringLiteral("原因"));
        // 29 records more than the first picture. At 60 units each and two pixels per unit, the
        // height must grow by more than 29 * 2 * 60 = 3480 pixels.
        const QImage thirty = picturePngOf(pictureData(many, 15, ExportTypeEnum::TIME_RANGE));
        QCOMPARE(one.width(), 800);
        QCOMPARE(thirty.width(), 800);
        // About a card per record.
        QVERIFY2(thirty.height() > one.height() + 29 * 2 * 60, qPrintable(QString::number(thirty.height())));
    }

    void itStaysLightUnderTheDarkLook()
    {
        AppTheme::apply(*qApp, true);
        QVERIFY(AppTheme::isDark());
        // The data is built once so that the widget and the exported picture show the same card
        // and positions can be carried from one to the other.
        const LessonExportData data = pictureData({pictureRecord(1, QStringLiteral("钢琴"), 1.0)}, 1, ExportTypeEnum::COUNT);
        const std::unique_ptr<QWidget> card = LessonImageExport::buildImageWidget(data);
        // Dark text is the sign of the light look. Lightness runs from 0 to 255, so below 80 is
        // clearly dark, while text meant for a dark background would be well above it.
        const QColor ink = card->findChild<QLabel *>(QStringLiteral("lessonImageRecordTitle"))->palette().color(QPalette::WindowText);
        QVERIFY2(ink.lightness() < 80, qPrintable(ink.name()));
        const QImage picture = picturePngOf(data);
        // Beside the record list, below the title block: the card's own white.
        const QWidget *list = card->findChild<QWidget *>(QStringLiteral("lessonImageList"));
        // Widget positions are doubled to get picture pixels. With a list at y 100 and a height of
        // 60, the point is (8, 260): four units in from the left edge, halfway down the list.
        const QPoint inside(4 * 2, (list->y() + list->height() / 2) * 2);
        QCOMPARE(picture.pixelColor(inside), QColor(Qt::white));
    }
};

KESTROVA_TEST_MAIN(TestLessonPicture)
#include "tst_lesson_picture.moc"
