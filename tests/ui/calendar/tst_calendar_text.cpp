/*
 * Checks the calendar's text: the agenda's placeholder, the wrapping of titles, the choice of font
 * size and line count for a cell, and the clipping of what is painted. The wrapping and sizing
 * tests inspect computed lines and measures, while the last one paints into an image and examines
 * its pixels. The expected line breaks depend on real font metrics, so the application font is
 * installed before any test runs.
 */
#include "test_registry.h"
#include "core/app/clock.h"
#include "ui/calendar/calendar_context.h"
#include "ui/calendar/default_calendar_painters.h"
#include "ui/calendar/month_painter.h"
#include "ui/calendar/wrapped_text_cache.h"
#include "ui/theme/app_typography.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTest>

class TestCalendarText : public QObject {
    Q_OBJECT

    static QFont font(int pixelSize)
    {
        // Built on the application font, so the family follows what initTestCase installed; only
        // the size and weight are fixed here.
        QFont result = QApplication::font();
        result.setPixelSize(pixelSize);
        result.setWeight(QFont::DemiBold);
        return result;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The cast result is dereferenced unchecked, so the tests must run under a QApplication
        // and not a plain QCoreApplication.
        AppTypography::install(*qobject_cast<QApplication *>(QCoreApplication::instance()), QStringLiteral("zh"));
    }

    // The month's agenda says "today" only of today; a day that is not chosen says so.
    void theMonthAgendaNamesTheChosenDay()
    {
        const FixedClock clock(QDateTime(QDate(2026, 12, 16), QTime(9, 0)).toMSecsSinceEpoch());
        CalendarContext context;
        // The context keeps a pointer, so the clock must outlive it.
        context.clock = &clock;
        QCOMPARE(MonthPainter::agendaPlaceholder(context), QStringLiteral("无选中的日期"));
        // An invalid QTime makes QDateTime use midnight. The clock says 09:00, so the match with
        // today has to go by the date alone.
        context.selectedDate = QDateTime(QDate(2026, 12, 16), QTime());
        QCOMPARE(MonthPainter::agendaPlaceholder(context), QStringLiteral("今日暂无课程安排"));
        context.selectedDate = QDateTime(QDate(2026, 12, 18), QTime());
        QCOMPARE(MonthPainter::agendaPlaceholder(context), QStringLiteral("暂无课程"));
    }

    // English wraps between words, Chinese between characters; a word longer than the cell
    // is shortened with an ellipsis (cut without one in a narrow cell), never split in two.
    void titlesWrapByLanguage_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<bool>("elide");
        QTest::addColumn<QStringList>("expected");
        const QString e = QStringLiteral("…");
        QTest::newRow("words") << QStringLiteral("Piano Theory") << 60 << 4 << true
                               << QStringList{QStringLiteral("Piano"), QStringLiteral("Theory")};
        // The ellipsis counts towards the width: 36 pixels hold "Che" with it, and the 30-pixel
        // row below holds "Che" only because nothing is appended.
        QTest::newRow("one long word") << QStringLiteral("Chemistry") << 36 << 4 << true << QStringList{QStringLiteral("Che") + e};
        QTest::newRow("long word, narrow cell") << QStringLiteral("Chemistry") << 30 << 4 << false << QStringList{QStringLiteral("Che")};
        // Shortening a long word does not end the text; the next word still gets its own line.
        QTest::newRow("long word then more") << QStringLiteral("Chemistry 101") << 36 << 4 << true
                                            << QStringList{QStringLiteral("Che") + e, QStringLiteral("101")};
        // At 11 pixels a full-width character, three take 33 of the 36 pixels and a fourth would
        // need 44, so each line holds three.
        QTest::newRow("chinese") << QStringLiteral("高等数学辅导") << 36 << 4 << true
                                 << QStringList{QStringLiteral("高等数"), QStringLiteral("学辅导")};
        // Eight characters would need three lines. With only two allowed, the second gives up its
        // last character to the ellipsis.
        QTest::newRow("last line elided") << QStringLiteral("高等数学辅导课程") << 36 << 2 << true
                                          << QStringList{QStringLiteral("高等数"), QStringLiteral("学辅") + e};
    }
    void titlesWrapByLanguage()
    {
        QFETCH(QString, title);
        QFETCH(int, width);
        QFETCH(int, maxLines);
        QFETCH(bool, elide);
        QFETCH(QStringList, expected);
        WrappedTextCache cache;
        const auto &block = cache.block(title, font(11), width, maxLines, 1.1, elide);
        QStringList lines;
        for (const QStaticText &line : block.lines)
            lines << line.text();
        QCOMPARE(lines, expected);
        // Widths are checked after shortening, so a line with an ellipsis must fit as well.
        for (double lineWidth : block.widths)
            QVERIFY(lineWidth <= width);
    }

    // The designed line count at 1.1 x the size fills the cell's height; the lines it draws fit
    // inside the cell, so none is cut through its glyphs.
    void linesFitTheCell_data()
    {
        QTest::addColumn<QSizeF>("cell");
        QTest::addColumn<int>("lines");
        // Four lines at 1.1 times the size fit in 44 pixels only up to a size of 10, as 4 x 1.1 x
        // 10 = 44.
        QTest::newRow("40 x 44") << QSizeF(40, 44) << 4;
        QTest::newRow("120 x 30") << QSizeF(120, 30) << 2;
        QTest::newRow("120 x 8") << QSizeF(120, 8) << 1;
    }
    void linesFitTheCell()
    {
        QFETCH(QSizeF, cell);
        QFETCH(int, lines);
        // The cell starts away from the origin, so a text box that ignored the cell's position
        // would fall outside it.
        const QRectF rect(QPointF(10, 10), cell);
        const DefaultCalendarPainters::SlotText text = DefaultCalendarPainters::slotText(rect);
        QCOMPARE(text.maxLines, lines);
        // A single line is exempt here and in the next check, since a cell as low as 8 pixels may
        // be lower than its text.
        QVERIFY(rect.contains(text.box) || lines == 1);
        QVERIFY(text.maxLines == 1 || text.maxLines * 1.1 * text.pixelSize <= text.box.height() + 1e-9);
        // Glyphs sit inside their line: the font's ink never reaches past a neighbour's.
        const QFontMetricsF metrics(font(text.pixelSize));
        // The sample joins a tall Chinese character with a descending g to span the ink's full
        // height; one pixel is allowed for rounding.
        QVERIFY(metrics.tightBoundingRect(QStringLiteral("高g")).height() <= 1.1 * text.pixelSize + 1);
    }

    // A title drawn into a cell never paints outside it, whether the cell has room to spare
    // or is lower than the glyphs.
    void titleStaysInsideItsCell_data()
    {
        QTest::addColumn<QRectF>("cell");
        QTest::newRow("roomy") << QRectF(20, 20, 120, 60);
        QTest::newRow("lower than the glyphs") << QRectF(20, 20, 120, 9);
        QTest::newRow("narrow") << QRectF(20, 20, 22, 60);
    }
    void titleStaysInsideItsCell()
    {
        QFETCH(QRectF, cell);
        // The largest cell ends at (140, 80), so at least 20 pixels of black remain on every side
        // to reveal stray paint.
        QImage image(160, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        Appointment lesson;
        lesson.subject = QStringLiteral("高等数学 Agj 辅导 Chemistry");
        lesson.color = QColor(0xFF2563EB);
        {
            // The inner scope ends the painter before the image's pixels are read.
            QPainter painter(&image);
            painter.setFont(QApplication::font());
            DefaultCalendarPainters::paintAppointment(painter, cell, lesson,
                                                      AppointmentPaintForm::Slot, AppThemeColors::light());
        }
        // Rounds outwards to whole pixels, so a partly covered edge pixel would count as inside.
        const QRect inside = cell.toAlignedRect();
        int white = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                // The fill has red 37 and green 99, so only the light writing passes the 200
                // limit. Outside the cell, the slightest change from black fails.
                if (!inside.contains(x, y))
                    QCOMPARE(pixel, qRgb(0, 0, 0));
                else if (qRed(pixel) > 200 && qGreen(pixel) > 200)
                    ++white;
            }
        }
        // Without this, a painter that drew no text at all would pass.
        QVERIFY(white > 0);
    }
};

KESTROVA_TEST_MAIN(TestCalendarText)
#include "tst_calendar_text.moc"
