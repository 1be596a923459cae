/*
 * Fills the student attendance card once, in the constructor: a header with a pill for the total,
 * a wrapping note, then two rows of two tiles. Pill and tiles pass their clicks on as itemClicked
 * with a fixed index. The counts go straight into texts and are not kept, so there is nothing here
 * to update them later.
 */
#include "ui/statistics/lesson_attendance_widget.h"

#include "core/l10n/app_localizations.h"
#include "ui/statistics/statistics_pill.h"
#include "ui/statistics/statistics_tile.h"

#include <QLabel>
#include <QVBoxLayout>

LessonAttendanceWidget::LessonAttendanceWidget(int signedCount, int unsignedCount, int leaveCount, int absentCount,
                                               QWidget *parent)
    : StatisticsCard(QStringLiteral("attendanceCard"), parent)
{
    const auto texts = L();
    const bool dark = isDark();
    const StatisticsAccent pillColors = StatisticsColors::attendancePill(dark);
    // The total adds only the signed and unsigned counts. With 18 signed, 4 unsigned, 3 leave and
    // 1 absent it shows 22, not 26.
    auto *total = new StatisticsPill(QStringLiteral("attendanceTotal"),
                                     {{texts->statAttendanceTotalCount(signedCount + unsignedCount), TextRole::smallStrong}},
                                     true, this);
    total->setInk(pillColors.ink, pillColors.circle);
    connect(total, &StatisticsPill::clicked, this, [this] { Q_EMIT itemClicked(0); });
    addHeader(StatisticsGlyphs::Shape::people, StatisticsColors::attendanceHeader(dark), texts->statStudentAttendance(),
              QString(), total);
    QLabel *basis = label(QStringLiteral("attendanceBasis"), texts->statAttendanceBasis(), TextRole::small, TextTone::mute);
    basis->setWordWrap(true);
    body()->addWidget(basis);
    using Tile = StatisticsColors::AttendanceTile;
    // Captures by reference, which holds because it is only called inside this constructor. The
    // click handler outlives the call, so it takes its index by value.
    auto tile = [&](const QString &name, Tile kind, const QString &title, int count, int index) {
        auto *shown = new StatisticsTile(name, this);
        shown->setColors(StatisticsColors::attendanceTile(kind, dark));
        shown->setChevron(false);
        shown->setTexts(title, QString::number(count), texts->statPersonTimesUnit());
        connect(shown, &StatisticsTile::clicked, this, [this, index] { Q_EMIT itemClicked(index); });
        return shown;
    };
    // The last argument is the index listeners receive, so it must stay in step with the numbering
    // in the header.
    addEqualRow({tile(QStringLiteral("attendanceAttended"), Tile::attended, texts->statAttendedStatus(), signedCount, 1),
                 tile(QStringLiteral("attendanceUnattended"), Tile::unattended, texts->statUnattended(), unsignedCount, 2)});
    addEqualRow({tile(QStringLiteral("attendanceLeave"), Tile::leave, texts->unsignReasonLeave(), leaveCount, 3),
                 tile(QStringLiteral("attendanceAbsent"), Tile::absent, texts->unsignReasonAbsent(), absentCount, 4)});
}
