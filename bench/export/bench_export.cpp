// Exporting the consumed-income workbook of 10,000 records, as its page's export does: from the
// press until the file is shared, each event the window's thread handles is timed by the
// thread's processor time. A round's figure is its longest event, the figure the median round
// against one 16 ms frame; the file's whole making is printed beside it.
#include "bench_ratio.h"
#include "timed_application.h"

#include "core/app/service_locator.h"
#include "core/bean/payment/consume_income_detail_entity.h"
#include "core/service/loading_overlay.h"
#include "core/service/share_service.h"
#include "core/util/consume_income_excel_export.h"
#include "core/util/local_zone.h"
#include "recording_overlay.h"
#include "recording_share_service.h"
#include "ui/theme/app_theme.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
constexpr double frameMs = 16.0;
constexpr int rounds = 5;
constexpr int recordCount = 10000;
} // namespace

int main(int argc, char **argv)
{
    LocalZone::pinProcessZone();
    // The files go to a folder of this run's own.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("HOME", home.path().toUtf8());
    TimedApplication app(argc, argv);
    AppTheme::apply(app, false);
    auto &locator = ServiceLocator::instance();
    locator.put<LoadingOverlay>(std::make_shared<RecordingOverlay>());
    auto share = std::make_shared<RecordingShareService>();
    locator.put<ShareService>(share);

    QList<ConsumeIncomeDetailEntity> records;
    const QDateTime start(QDate(2025, 4, 1), QTime(0, 0));
    for (int i = 0; i < recordCount; ++i) {
        ConsumeIncomeDetailEntity record;
        record.lessonId = QString::number(100000 + i);
        record.title = QStringLiteral("钢琴课 %1").arg(i % 40);
        record.memberId = 5000 + i % 2000;
        record.memberName = QStringLiteral("学员%1").arg(i % 2000);
        record.startTime = start.addSecs(qint64(i) * 777).toMSecsSinceEpoch();
        record.reduceHour = 1.5;
        record.amount = 180;
        record.unitPrice = 120;
        records.append(record);
    }
    const QDateTime end = start.addDays(90);

    std::vector<double> longest;
    std::vector<double> wall;
    QStringList what;
    for (int round = 0; round < rounds; ++round) {
        const qsizetype shared = share->calls.size();
        app.reset();
        app.recording = true;
        QElapsedTimer clock;
        clock.start();
        QTimer::singleShot(0, &app, [&] { ConsumeIncomeExcelExport::exportAndShare(records, end, start, 1.8e6, 15000); });
        if (!QTest::qWaitFor([&] { return share->calls.size() > shared; }, 60000))
            qFatal("round %d shared nothing", round);
        wall.push_back(double(clock.elapsed()));
        app.recording = false;
        if (app.events == 0 || app.longestMs <= 0) {
            std::fprintf(stderr, "round %d: no event was timed\n", round);
            return 1;
        }
        if (QFile(share->calls.last().files.value(0)).size() < 100000)
            qFatal("the workbook is too small");
        longest.push_back(app.longestMs);
        what << app.longestWhat;
    }
    what.removeDuplicates();
    const double figure = BenchRatio::median(longest);
    std::printf("workbook of %d rows: longest window-thread event %.2f ms (%s), whole export %.0f ms "
                "(medians of %d rounds); load %s\n",
                recordCount, figure, qPrintable(what.join(QStringLiteral(", "))), BenchRatio::median(wall), rounds,
                qPrintable(TimedApplication::loadAverage()));
    std::printf("ratio export_10k %.2f 1.00\n", figure / frameMs);
    std::fflush(stdout);
    locator.clear();
    return 0;
}
