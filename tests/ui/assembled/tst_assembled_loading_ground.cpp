// A lesson's panel opened from the timetable while the service holds its answer: the spinner
// turns on the panel's own ground, in either look, not on a patch of the week it slid in over.
#include "test_registry.h"
#include "assembled_app.h"
#include "look_scope.h"
#include "ui/calendar/calendar_pane.h"
#include "ui/lesson/lesson_detail/lesson_detail_logic.h"
#include "ui/lesson/lesson_detail/lesson_detail_page.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/widgets/spinner.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestAssembledLoadingGround : public QObject {
    Q_OBJECT
    std::unique_ptr<AssembledApp> app;

    static QRect blockOf(const CalendarPane *pane, const QString &title)
    {
        for (const CalendarPane::AccessibleItem &item : pane->accessibleItems()) {
            if (item.role != QAccessible::StaticText && item.name.contains(title))
                return item.rect;
        }
        return {};
    }

private Q_SLOTS:
    void init() { app = std::make_unique<AssembledApp>(); }
    void cleanup() { app.reset(); }

    void theDetailsSpinnerTurnsOnThePanelsGround_data() { addLightAndDarkRows(); }
    void theDetailsSpinnerTurnsOnThePanelsGround()
    {
        QFETCH(bool, dark);
        // A lesson at every hour the week shows, so that its grid and blocks lie under the panel.
        for (int hour = 6; hour < 22; ++hour) {
            const QDateTime start(QDate::currentDate(), QTime(hour, 0));
            app->lessons->addLesson(app->lessons->defaultScheduleId(),
                                    FakeLessonApi::single(start, 45, u"钢琴%1"_s.arg(hour)));
        }
        app->start();
        const auto look = lookForScope(dark);
        CalendarPane *pane = nullptr;
        QRect block;
        QTRY_VERIFY((pane = app->window->findChild<CalendarPane *>()) && !(block = blockOf(pane, u"钢琴10"_s)).isEmpty());
        TestService::Reply held;
        held.hold = true;
        app->service.answerLate(LessonDetailLogic::detailPath, held);
        QTest::mouseClick(pane, Qt::LeftButton, {}, block.center());
        LessonDetailPage *detail = nullptr;
        QTRY_VERIFY((detail = qobject_cast<LessonDetailPage *>(app->top())));
        QTRY_COMPARE(app->service.heldCount(), 1);
        // Settled, and turning over the picture it took of what lies under it.
        QTRY_VERIFY(app->takesInput());
        auto *spinner = detail->findChild<QWidget *>(u"loadStateLoading"_s)->findChild<Spinner *>();
        QVERIFY(spinner && spinner->isVisible());
        QTRY_VERIFY(spinner->testAttribute(Qt::WA_OpaquePaintEvent));

        const QColor ground = AppThemeColors::current().bg;
        const QImage shown = detail->grab().toImage();
        const QPoint corner = spinner->mapTo(detail, QPoint());
        QCOMPARE(shown.pixelColor(corner - QPoint(12, 0)), ground);
        // Inside its ring and in its square's corners, clear of the arc's anti-aliasing.
        const QPointF centre = QRectF(spinner->rect()).center();
        const double outer = spinner->width() / 2.0 + 1.5;
        const double inner = spinner->width() / 2.0 - 5 - 1.5;
        int off = 0;
        QPoint firstOff;
        for (int y = 0; y < spinner->height(); ++y) {
            for (int x = 0; x < spinner->width(); ++x) {
                const double distance = QLineF(centre, QPointF(x + 0.5, y + 0.5)).length();
                if (distance > inner && distance < outer)
                    continue;
                if (shown.pixelColor(corner + QPoint(x, y)) != ground && off++ == 0)
                    firstOff = QPoint(x, y);
            }
        }
        QVERIFY2(off == 0, qPrintable(u"%1 pixels under the spinner are not the panel's ground, the first at %2,%3: %4"_s
                                          .arg(off).arg(firstOff.x()).arg(firstOff.y())
                                          .arg(shown.pixelColor(corner + firstOff).name())));

        app->service.releaseHeld();
        QTRY_COMPARE(detail->logic()->loadState(), LoadState::State_Success);
    }
};

KESTROVA_TEST_MAIN(TestAssembledLoadingGround)
#include "tst_assembled_loading_ground.moc"
