/*
 * Checks how lessons and rest bands are painted, mostly by drawing into small images and reading
 * single pixels or comparing whole pictures. The helpers build one fixed lesson and paint it in a
 * 120 by 80 slot, so the pixel positions in the tests hold for that size. Other tests call the
 * painters' text and size functions directly with tables of input and expected output. The time
 * texts depend on a global language, which their test sets and puts back.
 */
#include "test_registry.h"
#include "core/calendar/calendar_texts.h"
#include "core/l10n/app_localizations.h"
#include "core/service/new_lesson_date_source.h"
#include "core/util/date_time_util.h"
#include "ui/calendar/calendar_context.h"
#include "ui/calendar/drag_ghost.h"
#include "ui/calendar/drag_ghost_painter.h"
#include "ui/lesson/lesson_detail/lesson_detail_logic.h"
#include "ui/lesson_table/lesson_cell_painter.h"
#include "ui/lesson_table/rest_time_band_painter.h"
#include "ui/theme/app_theme_colors.h"

#include <QImage>
#include <QPainter>
#include <QScopeGuard>
#include <QTest>

namespace {
// A one-hour lesson from 10:00. States and tags go into both the appointment and the lesson entity
// it carries as payload, so the two agree whichever one is read. The subject stays empty, which
// leaves the fill free of title pixels unless a test sets one.
Appointment lessonCell(int states, const QString &tags = {})
{
    auto lesson = std::make_shared<NewLessonEntity>();
    lesson->id = QStringLiteral("L1");
    lesson->startTime = QDateTime(QDate(2024, 5, 15), QTime(10, 0));
    lesson->endTime = lesson->startTime.addSecs(3600);
    lesson->states = states;
    lesson->tags = tags;
    Appointment appointment;
    appointment.id = QStringLiteral("L1");
    appointment.start = lesson->startTime;
    appointment.end = lesson->endTime;
    appointment.color = QColor::fromRgba(0xFF01A1EF);
    appointment.states = states;
    appointment.tags = tags;
    appointment.payload = QVariant::fromValue(LessonRef(lesson));
    return appointment;
}

QImage paintSlot(const Appointment &appointment)
{
    // The tests' coordinates, such as (8, 70) for plain fill and (111, 68) for the done mark, are
    // tied to this size.
    QImage image(120, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    LessonCellPainter::paint(painter, QRectF(0, 0, 120, 80), appointment, AppointmentPaintForm::Slot,
                             AppThemeColors::light());
    return image;
}
} // namespace

class TestLessonCellPainter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tagBadges_data()
    {
        // A tag reads label, background, second colour and icon name, split by colons, with commas
        // between tags. A known icon replaces the text; otherwise the badge shows the label's
        // first character.
        QTest::addColumn<QString>("tags");
        QTest::addColumn<QStringList>("icons");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("empty") << QString() << QStringList() << QStringList();
        QTest::newRow("chess icon") << QStringLiteral("棋:#FF0000:#FFFFFF:chess") << QStringList{QStringLiteral("chess")}
                                    << QStringList{QString()};
        // No icon is known by this name, so the icon comes back empty and the first character of
        // the label stands in.
        QTest::newRow("unknown icon, Chinese label")
            << QStringLiteral("语文:#00FF00:#000000:kite") << QStringList{QString()} << QStringList{QStringLiteral("语")};
        // The thumb and its skin tone are two code points, four UTF-16 units, yet count as one
        // character. Cutting after the first unit or the first code point would break the emoji.
        QTest::newRow("emoji label") << QStringLiteral("👍🏽好:#00FF00:#000000:") << QStringList{QString()}
                                     << QStringList{QStringLiteral("👍🏽")};
        // The second tag has neither label nor icon and still gives a badge, with both fields
        // empty, in its own place after the first.
        QTest::newRow("neither, in order")
            << QStringLiteral("琴:#FF0000:#FFFFFF:music,:#FF0000:#FFFFFF:") << QStringList{QStringLiteral("music"), QString()}
            << QStringList{QString(), QString()};
    }
    void tagBadges()
    {
        QFETCH(QString, tags);
        QFETCH(QStringList, icons);
        QFETCH(QStringList, texts);
        const QList<LessonCellPainter::TagBadge> &badges = LessonCellPainter::tagBadges(tags);
        QStringList gotIcons;
        QStringList gotTexts;
        for (const auto &badge : badges) {
            gotIcons << badge.icon;
            gotTexts << badge.text;
            // Holds for the badge with nothing in it as well, so an empty tag still shows as a
            // patch of colour.
            QVERIFY(badge.width >= 6);
        }
        QCOMPARE(gotIcons, icons);
        QCOMPARE(gotTexts, texts);
    }

    // A done lesson keeps its hue at 0.82 of the strength. Green 161 becomes 132 and blue 239
    // becomes 195, each allowed to be 2 off for rounding. Red is 1 to begin with and would prove
    // nothing.
    void doneLessonIsDarkened()
    {
        const QImage open = paintSlot(lessonCell(0));
        const QImage done = paintSlot(lessonCell(1));
        // A spot of plain fill, away from the title and the marks.
        const QColor before = open.pixelColor(8, 70);
        const QColor after = done.pixelColor(8, 70);
        QCOMPARE(before.rgb(), QColor::fromRgba(0xFF01A1EF).rgb());
        QVERIFY(qAbs(after.green() - int(before.green() * 0.82)) <= 2);
        QVERIFY(qAbs(after.blue() - int(before.blue() * 0.82)) <= 2);
        // The done mark sits in the bottom right corner.
        QVERIFY(done.pixelColor(111, 68).lightness() > 180);
        // The open lesson shows its fill here. The lightness of that blue is 120, halfway between
        // its largest channel, 239, and its smallest, 1, so it stays well below the limit.
        QVERIFY(open.pixelColor(111, 68).lightness() < 160);
    }

    // A narrow block with two tags: the title's pixels never fall inside the badges' box.
    // Each lesson's mark checks in its own colour, whichever colour was drawn before it.
    void doneMarkChecksInItsLessonsColour()
    {
        // The first blue comes round again after the green, so a mark kept from an earlier lesson
        // would be caught both on a new colour and on a return to an old one.
        for (const QRgb rgb : {0xFF01A1EFu, 0xFFE11D48u, 0xFF16A34Au, 0xFF01A1EFu}) {
            Appointment cell = lessonCell(1);
            cell.color = QColor::fromRgba(rgb);
            // On the check's bend, inside the white disc at the bottom right.
            const QColor check = paintSlot(cell).pixelColor(110, 72);
            // Smoothed edges blend the check with the white disc, hence the 8 degrees of leeway in
            // hue. The lightness limit makes sure that the pixel is the check and not the disc.
            QVERIFY2(qAbs(check.hsvHue() - cell.color.hsvHue()) <= 8 && check.lightness() < 180,
                     qPrintable(check.name() + u' ' + cell.color.name()));
        }
    }

    void titleStaysClearOfTheBadges_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("week column at 960") << QSizeF(64, 60);
        QTest::newRow("narrow timeline block") << QSizeF(40, 44);
        QTest::newRow("wide, short") << QSizeF(160, 34);
    }
    // Finds the title and the badges by difference. Pixels that change between the plain cell and
    // the one with tags belong to the badges, and pixels that change once a title is added belong
    // to the title. No title pixel may lie in the rectangle around the badges, gaps between them
    // included.
    void titleStaysClearOfTheBadges()
    {
        QFETCH(QSizeF, size);
        const QString tags = QStringLiteral("钢琴:#FF0000:#FFFFFF:,小组课:#00AA00:#FFFFFF:");
        const auto paint = [&size](const QString &subject, const QString &tagString) {
            Appointment cell = lessonCell(0, tagString);
            cell.subject = subject;
            // The rule is set in all three pictures, so whatever is drawn for a repeating lesson
            // cancels out in the comparisons.
            cell.recurrenceRule = QStringLiteral("FREQ=WEEKLY");
            QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            LessonCellPainter::paint(painter, QRectF(QPointF(0, 0), size), cell,
                                     AppointmentPaintForm::Slot, AppThemeColors::light());
            return image;
        };
        const QString title = QStringLiteral("钢琴小组课 周末提高班 第二期");
        const QImage plain = paint(QString(), QString());
        const QImage badgesOnly = paint(QString(), tags);
        const QImage both = paint(title, tags);
        // Starts as a null rectangle, which a union ignores, and grows by one pixel at a time to
        // the box around all the changed ones.
        QRect badges;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x)
                if (plain.pixel(x, y) != badgesOnly.pixel(x, y))
                    badges |= QRect(x, y, 1, 1);
        QVERIFY(!badges.isEmpty());
        int titlePixels = 0;
        for (int y = 0; y < both.height(); ++y)
            for (int x = 0; x < both.width(); ++x)
                if (both.pixel(x, y) != badgesOnly.pixel(x, y)) {
                    ++titlePixels;
                    QVERIFY2(!badges.contains(x, y), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                }
        // Without this the test would also pass if the title were not drawn at all.
        QVERIFY(titlePixels > 20);
    }

    void badgesSitBottomRight()
    {
        const QImage tagged = paintSlot(lessonCell(0, QStringLiteral("红:#FF0000:#FFFFFF:star")));
        // The badge's red background ends 3 in from the cell's corner.
        QCOMPARE(tagged.pixelColor(114, 70).rgb(), QColor(Qt::red).rgb());
        // The same pixel without a tag has the lesson's own colour, so the red above can come from
        // nothing but the badge.
        QCOMPARE(paintSlot(lessonCell(0)).pixelColor(114, 70).rgb(), QColor::fromRgba(0xFF01A1EF).rgb());
    }

    void restBand_data()
    {
        // Either side can make a band compact: 60 by 200 is too narrow and 200 by 71 too low,
        // while 66 by 72 has room enough both ways.
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<bool>("compact");
        QTest::newRow("60 wide") << QSizeF(60, 200) << true;
        QTest::newRow("66 x 72") << QSizeF(66, 72) << false;
        QTest::newRow("71 high") << QSizeF(200, 71) << true;
    }
    void restBand()
    {
        QFETCH(QSizeF, size);
        QFETCH(bool, compact);
        QCOMPARE(RestTimeBandPainter::isCompact(size), compact);
    }

    // The default word fills in for a region without text; a text of its own wins over it.
    void restBandWithoutTextReadsRest()
    {
        TimeRegion region;
        QCOMPARE(RestTimeBandPainter::labelText(region), QStringLiteral("休息"));
        region.text = QStringLiteral("午休");
        QCOMPARE(RestTimeBandPainter::labelText(region), QStringLiteral("午休"));
    }

    void paintsOnlyInsideTheClipItIsGiven_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("height");
        QTest::newRow("rest band") << QStringLiteral("band") << 80;
        QTest::newRow("lesson with marks") << QStringLiteral("marks") << 80;
        QTest::newRow("title reaching the edge") << QStringLiteral("title") << 14;
    }
    // The calendar paints a strip or a changed lesson into the picture it keeps by clipping:
    // a clip of the painter's own that replaced it would lay its colours again over the rest.
    void paintsOnlyInsideTheClipItIsGiven()
    {
        QFETCH(QString, what);
        QFETCH(int, height);
        QImage image(120, 80, QImage::Format_ARGB32_Premultiplied);
        // Grey, so that the title's white shows too.
        const QColor ground(0x80, 0x80, 0x80);
        image.fill(ground);
        {
            // The inner block ends the painter before the picture is read.
            QPainter painter(&image);
            // The clip covers x from 0 to 59, half of the 120 wide cell passed to the painters, so
            // each of them has something to draw beyond it.
            painter.setClipRect(QRect(0, 0, 60, 80));
            const QRectF rect(0, 0, 120, height);
            if (what == u"band") {
                TimeRegion region;
                region.text = QStringLiteral("休息时间");
                RestTimeBandPainter::paint(painter, rect, region, AppThemeColors::light());
            } else {
                Appointment lesson = lessonCell(what == u"marks" ? 1 : 0,
                                                what == u"marks" ? QStringLiteral("红:#FF0000:#FFFFFF:star") : QString());
                if (what == u"marks")
                    lesson.recurrenceRule = QStringLiteral("FREQ=WEEKLY");
                // Forty capital letters would have 3 pixels each in this cell, so the title is
                // sure to run up against the edge.
                lesson.subject = what == u"marks" ? QStringLiteral("数学") : QString(40, u'W');
                LessonCellPainter::paint(painter, rect, lesson, AppointmentPaintForm::Slot, AppThemeColors::light());
            }
        }
        // Something has to be drawn inside the clip, or the loop below would pass on an untouched
        // picture.
        QVERIFY(image.pixelColor(30, 5) != ground);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 60; x < image.width(); ++x)
                QVERIFY2(image.pixelColor(x, y) == ground, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    }

    // Every place a lesson's clock time shows keeps its own pattern, in the text language.
    void timesFollowTheTextLanguage_data()
    {
        // The number picks the branch of the switch in the test: 0 agenda, 1 drag label, 2 new
        // lesson, 3 edit, and 4 the detail page, which takes the default branch.
        QTest::addColumn<int>("place");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("shown");
        const QString zh = QStringLiteral("zh");
        const QString en = QStringLiteral("en");
        // The agenda's rows in the language's own clock (a period after a padded 12-hour
        // hour read as the wrong time).
        QTest::newRow("agenda zh") << 0 << zh << QStringLiteral(" (14:05-15:35)");
        // U+202F is the narrow no-break space that English locale data puts before PM. It looks
        // like an ordinary space but does not compare equal to one.
        QTest::newRow("agenda en") << 0 << en << QStringLiteral(" (2:05\u202FPM-3:35\u202FPM)");
        QTest::newRow("drag zh") << 1 << zh << QStringLiteral("02:05 下午");
        QTest::newRow("drag en") << 1 << en << QStringLiteral("02:05 PM");
        QTest::newRow("new lesson zh") << 2 << zh << QStringLiteral("下午 2:05");
        QTest::newRow("new lesson en") << 2 << en << QStringLiteral("PM 2:05");
        QTest::newRow("edit zh") << 3 << zh << QStringLiteral("14:05");
        QTest::newRow("edit en") << 3 << en << QStringLiteral("14:05");
        QTest::newRow("detail zh") << 4 << zh
                                   << QStringLiteral("2024年5月15日周三 · 下午 02:05 ～ 03:35");
        QTest::newRow("detail en") << 4 << en
                                   << QStringLiteral("Wed, May 15, 2024 · PM 02:05 ～ 03:35");
    }
    void timesFollowTheTextLanguage()
    {
        QFETCH(int, place);
        QFETCH(QString, language);
        QFETCH(QString, shown);
        updateGlobalL(lookupAppLocalizations(QLocale(language)));
        // The guard runs even when a failed comparison returns early, so no later row or test
        // inherits this language.
        const auto restore = qScopeGuard([] { updateGlobalL(nullptr); });
        // 14:05 tells the patterns apart: it is 02:05 when padded, 2:05 when not, and 14:05 on a
        // 24-hour clock. The end is 5400 seconds later, at 15:35.
        const QDateTime start(QDate(2024, 5, 15), QTime(14, 5));
        const QDateTime end = start.addSecs(5400);
        QString text;
        switch (place) {
        case 0:
            text = LessonCellPainter::agendaTimeRange(start, end);
            break;
        case 1: {
            DragGhost ghost;
            ghost.start = start;
            CalendarContext context;
            // The drag label takes its locale from the context, which therefore has to be filled
            // in after the global language is set.
            context.locale = CalendarTexts::locale();
            text = DragGhostPainter::indicatorText(ghost, context);
            break;
        }
        case 2:
            text = DateTimeUtil::formatLessonTime(start, AppFlavor::china);
            break;
        case 3:
            text = DateTimeUtil::DATEFORMAT_HH_MM_CN().format(start);
            break;
        default:
            text = LessonDetailLogic::formatLessonTimeRange(start, end);
        }
        QCOMPARE(text, shown);
    }
};

KESTROVA_TEST_MAIN(TestLessonCellPainter)
#include "tst_lesson_cell_painter.moc"
