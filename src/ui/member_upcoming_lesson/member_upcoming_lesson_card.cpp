/*
 * Shows one lesson as a clickable card. The constructor turns the lesson into child labels and
 * glyphs once and keeps only the stripe colour, so a changed lesson needs a new card. The wording
 * comes from static functions that need no card, and paintEvent draws the surface, stripe and
 * border beneath the children.
 */
#include "ui/member_upcoming_lesson/member_upcoming_lesson_card.h"

#include "core/app/flavor.h"
#include "core/l10n/app_localizations.h"
#include "core/util/date_time_util.h"
#include "core/util/schedule_name_formatter.h"
#include "ui/member_lesson_record/student_lesson_glyphs.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/glyph_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr int upcomingCardRadius = 12;
// Used for the painted stripe and for the left margin, so the content moves along when the width
// changes.
constexpr int upcomingCardStripe = 4;
} // namespace

MemberUpcomingLessonCard::MemberUpcomingLessonCard(const MemberUpcomingLessonEntity &lesson, QWidget *parent)
    : TapArea(parent)
{
    setObjectName(QStringLiteral("memberUpcomingLessonCard"));
    const AppThemeColors &c = AppThemeColors::current();
    const auto texts = L();
    // The cast keeps the low 32 bits, read as alpha, red, green, blue; fromRgba honours the alpha,
    // so 0xFF2196F3 is opaque while a top byte of 00 would be invisible. Without a colour the
    // theme's primary is used.
    m_stripe = lesson.color ? QColor::fromRgba(QRgb(quint32(*lesson.color))) : c.primary;

    auto *layout = new QVBoxLayout(this);
    // The left margin is 4 + 14 = 18, which leaves the same 14 beside the stripe as on the right.
    layout->setContentsMargins(upcomingCardStripe + 14, 12, 14, 12);
    layout->setSpacing(8);

    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    auto *title = new ElidedLabel(QString(), this);
    title->setObjectName(QStringLiteral("upcomingTitle"));
    title->setFullText(titleText(lesson));
    AppTypography::setRole(title, TextRole::sheetTitle, TextTone::primary);
    // The stretch gives the title all spare width, so a long title is cut before the badge is
    // squeezed.
    head->addWidget(title, 1);
    auto *badge = new QLabel(stateText(lesson.states), this);
    badge->setObjectName(QStringLiteral("upcomingBadge"));
    // These numbers must match those in stateText(), or the badge's colour and its words would
    // disagree. Any other state gets the accent look and the pending text.
    const bool inProgress = lesson.states == 2;
    const bool onLeave = lesson.states == 3;
    AppTypography::setRole(badge, TextRole::badge,
                           inProgress ? TextTone::success : onLeave ? TextTone::warn : TextTone::accent);
    AppTheme::setLook(badge, inProgress ? Look::successBadge : onLeave ? Look::warnBadge : Look::badge);
    head->addWidget(badge);
    layout->addLayout(head);

    auto *timeRow = new QHBoxLayout;
    timeRow->setSpacing(6);
    timeRow->addWidget(new GlyphView(StudentLessonGlyph::clock(), c.textSub, 14, this));
    auto *time = new QLabel(timeText(lesson), this);
    time->setObjectName(QStringLiteral("upcomingTime"));
    AppTypography::setRole(time, TextRole::caption, TextTone::sub);
    timeRow->addWidget(time, 1);
    layout->addLayout(timeRow);

    auto *scheduleRow = new QHBoxLayout;
    scheduleRow->setSpacing(6);
    scheduleRow->addWidget(new GlyphView(StudentLessonGlyph::calendar(), c.textMute, 14, this));
    auto *schedule = new ElidedLabel(QString(), this);
    schedule->setObjectName(QStringLiteral("upcomingSchedule"));
    schedule->setFullText(scheduleText(lesson));
    AppTypography::setRole(schedule, TextRole::caption, TextTone::mute);
    scheduleRow->addWidget(schedule, 1);
    // Only type 3 gets the repeat glyph and its label; for other types the chevron follows the
    // schedule name directly.
    if (lesson.type == 3) {
        scheduleRow->addWidget(new GlyphView(StudentLessonGlyph::shape(LineGlyph::Shape::repeat), c.primary, 14, this));
        auto *repeat = new QLabel(texts->memberUpcomingRecurring(), this);
        repeat->setObjectName(QStringLiteral("upcomingRecurring"));
        AppTypography::setRole(repeat, TextRole::caption, TextTone::accent);
        scheduleRow->addWidget(repeat);
    }
    scheduleRow->addWidget(new GlyphView(StudentLessonGlyph::shape(LineGlyph::Shape::chevronRight), c.textMute, 14, this));
    layout->addLayout(scheduleRow);
    setCursor(Qt::PointingHandCursor);
}

// Trimming serves only the blank test: "  " gives the untitled text, while " Piano" is returned
// with its space.
QString MemberUpcomingLessonCard::titleText(const MemberUpcomingLessonEntity &lesson)
{
    return lesson.title.trimmed().isEmpty() ? L()->memberUpcomingUntitledLesson() : lesson.title;
}

QString MemberUpcomingLessonCard::stateText(int states)
{
    const auto texts = L();
    if (states == 2)
        return texts->memberUpcomingInProgress();
    if (states == 3)
        return texts->memberUpcomingOnLeave();
    return texts->memberUpcomingPending();
}

// Both ends are converted to local time and shown without a date, so a lesson across midnight
// reads like "23:30 - 00:30". The china flavor has a fixed 24-hour pattern; elsewhere the "jm"
// skeleton lets the locale choose between 12 and 24 hours.
QString MemberUpcomingLessonCard::timeText(const MemberUpcomingLessonEntity &lesson)
{
    const DateTimeUtil::Format format =
        Flavor::current() == AppFlavor::china
            ? DateTimeUtil::Format{DateTimeUtil::Format::Kind::Pattern, {QStringLiteral("HH:mm")},
                                   QStringLiteral("zh_CN")}
            : DateTimeUtil::Format{DateTimeUtil::Format::Kind::Skeletons, {QStringLiteral("jm")},
                                   DateTimeUtil::textLocaleName()};
    return format.format(lesson.startTime.toLocalTime()) + QStringLiteral(" - ")
           + format.format(lesson.endTime.toLocalTime());
}

// A missing name and a blank one both give the uncategorized text; otherwise the trimmed name goes
// to the formatter.
QString MemberUpcomingLessonCard::scheduleText(const MemberUpcomingLessonEntity &lesson)
{
    const auto texts = L();
    const QString name = lesson.scheduleName.value_or(QString()).trimmed();
    return name.isEmpty() ? texts->memberUpcomingUncategorizedSchedule() : ScheduleNameFormatter::format(*texts, name);
}

void MemberUpcomingLessonCard::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the centre of the 1-wide border pen inside the widget, so its
    // outer half is not cut off.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(shape, upcomingCardRadius, upcomingCardRadius);
    painter.fillPath(outline, c.surface);
    // The clip rounds the stripe's left corners to the card's outline. It must be undone before
    // the border is drawn, or the outer half of that line would be lost.
    painter.save();
    painter.setClipPath(outline);
    painter.fillRect(QRectF(shape.left(), shape.top(), upcomingCardStripe, shape.height()), m_stripe);
    painter.restore();
    painter.setPen(QPen(c.border, 1));
    painter.drawPath(outline);
    // Comes last so that it lies over the surface, stripe and border; the child widgets are
    // painted after it.
    paintInteraction(painter, shape, upcomingCardRadius, c.textPrimary);
}
#include "moc_member_upcoming_lesson_card.cpp"
