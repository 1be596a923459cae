/*
 * Draws the list of lesson candidates as separate bands that together look like one rounded box.
 * The factories top(), row() and foot() build a band and fix its height where it is known, and
 * row() also stores the title and time that paintEvent() later draws. A row's only child widget is
 * the badge or button at its right, and textWidth() measures the room left beside it for both
 * painting and the tooltip. The frames are made without a parent, so the caller must give them one
 * or delete them.
 */
#include "ui/ai_schedule/ai_lesson_candidate_frame.h"
#include "ui/widgets/two_line_text.h"

#include "core/bean/ai/ai_lesson_action_v2.h"
#include "core/l10n/app_localizations.h"
#include "core/util/icu_date_format.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// The inset is shared by the layouts, the divider and the painted texts, so they line up. The pad
// is also the whole height of the foot and of a top without a header.
constexpr int candidateFrameRadius = 16;
constexpr int candidateFrameInset = 14;
constexpr int candidateFramePad = 8;

// The start as month and day and 24-hour time in the text language; the end's time after an
// en dash, with its date when it ends on another day.
QString candidateFrameTime(const AiLessonCandidateV2 &candidate)
{
    // Without a start the row shows only a dash, even if an end is known.
    if (!candidate.startTime())
        return QStringLiteral("-");
    const QString locale = L()->localeName();
    const auto day = [&locale](const QDateTime &time) { return IcuDateFormat::formatSkeleton(time, QStringLiteral("MMMd"), locale); };
    const auto clock = [&locale](const QDateTime &time) { return IcuDateFormat::formatSkeleton(time, QStringLiteral("Hm"), locale); };
    // Both times are turned to local time before their dates are compared, so "another day" means
    // another day for the user. In English a lesson may read "May 5 14:00–15:30", and one past
    // midnight "May 5 23:00–May 6 01:00".
    const QDateTime start = candidate.startTime()->toLocalTime();
    QString text = day(start) + QLatin1Char(' ') + clock(start);
    if (candidate.endTime()) {
        const QDateTime end = candidate.endTime()->toLocalTime();
        text += QChar(0x2013);
        if (end.date() != start.date())
            text += day(end) + QLatin1Char(' ');
        text += clock(end);
    }
    return text;
}
} // namespace

AiLessonCandidateFrame::AiLessonCandidateFrame(Band band, bool divided)
    : m_band(band)
    , m_divided(divided)
{
}

AiLessonCandidateFrame *AiLessonCandidateFrame::top(bool named)
{
    auto *frame = new AiLessonCandidateFrame(Band::top, false);
    frame->setObjectName(QStringLiteral("ai-lesson-candidates"));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(candidateFrameInset, candidateFramePad, candidateFrameInset, 0);
    if (named) {
        auto *header = new QLabel(L()->aiLessonActionCandidates(), frame);
        header->setObjectName(QStringLiteral("aiLessonCandidatesHeader"));
        header->setWordWrap(true);
        header->setContentsMargins(0, 4, 0, 4);
        AppTypography::setRole(header, TextRole::caption, TextTone::sub);
        column->addWidget(header);
    } else {
        // With no header the band is only the strip that holds the upper corners.
        frame->setFixedHeight(candidateFramePad);
    }
    return frame;
}

AiLessonCandidateFrame *AiLessonCandidateFrame::row(const AiLessonCandidateV2 &candidate, bool named, bool divided,
                                                    std::function<void()> onPick)
{
    auto *frame = new AiLessonCandidateFrame(Band::row, divided);
    // The name joins the lesson id and the start in epoch milliseconds, so two entries with the
    // same id but different starts stay apart. A missing start counts as 0.
    frame->setObjectName(QStringLiteral("ai-lesson-complete-%1-%2")
                             .arg(candidate.lessonId())
                             .arg(candidate.startTime() ? candidate.startTime()->toMSecsSinceEpoch() : 0));
    frame->m_title = candidate.title().trimmed().isEmpty() ? L()->aiFieldCourse() : candidate.title();
    frame->m_time = candidateFrameTime(candidate);
    auto *line = new QHBoxLayout(frame);
    // The divider takes the top pixel of the row, so the top margin and the fixed height below
    // both grow by 1 for it.
    line->setContentsMargins(candidateFrameInset, candidateFramePad + (divided ? 1 : 0), candidateFrameInset,
                             candidateFramePad);
    // The stretch stands where the painted texts go and pushes the badge or button to the right.
    line->addStretch(1);
    if (candidate.lessonState() == 1) {
        auto *badge = new QLabel(L()->lessonStateComplete(), frame);
        badge->setObjectName(QStringLiteral("aiLessonCandidateDone"));
        AppTheme::setLook(badge, Look::successBadge);
        line->addWidget(badge, 0, Qt::AlignVCenter);
        frame->m_trailing = badge;
    } else if (candidate.lessonState() == 0) {
        auto *pick = new QPushButton(named ? L()->aiLessonActionSelectCandidate() : L()->aiLessonActionConfirm(), frame);
        pick->setObjectName(QStringLiteral("ai-lesson-candidate-") + candidate.lessonId());
        AppTheme::setLook(pick, Look::textButton);
        // The connection owns the moved callback, so it lives as long as the button. An empty one
        // makes the click do nothing.
        connect(pick, &QPushButton::clicked, frame, [onPick = std::move(onPick)] {
            if (onPick)
                onPick();
        });
        line->addWidget(pick, 0, Qt::AlignVCenter);
        frame->m_trailing = pick;
    }
    // Title over time, 2 apart, or the trailing piece if it is taller.
    const QFontMetrics title(AppTypography::font(TextRole::labelStrong));
    const QFontMetrics time(AppTypography::font(TextRole::bodySmall));
    const int texts = title.height() + 2 + time.height();
    const int trailing = frame->m_trailing ? frame->m_trailing->sizeHint().height() : 0;
    // The texts are painted and so unknown to the layout, which is why the height is set by hand.
    // With a title 18 high, a time 16 high and a button 32 high, the texts need 36, and a divided
    // row becomes 36 + 16 + 1 = 53.
    frame->setFixedHeight(std::max(texts, trailing) + 2 * candidateFramePad + (divided ? 1 : 0));
    return frame;
}

AiLessonCandidateFrame *AiLessonCandidateFrame::foot()
{
    auto *frame = new AiLessonCandidateFrame(Band::foot, false);
    frame->setFixedHeight(candidateFramePad);
    return frame;
}

// Leaves a gap of 8 before the badge or button. In a row 300 wide whose button starts at 230, the
// texts get 230 - 8 - 14 = 208; without a button they get 300 - 14 - 14 = 272. A very narrow row
// gives 0, never a negative width.
int AiLessonCandidateFrame::textWidth() const
{
    const int end = m_trailing ? m_trailing->geometry().left() - 8 : width() - candidateFrameInset;
    return std::max(0, end - candidateFrameInset);
}

// Qt lets the layout place its items before this handler runs, so textWidth() already sees the
// button's new position.
void AiLessonCandidateFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_band != Band::row)
        return;
    // A cut title shows whole in the tooltip.
    const QFontMetrics metrics(AppTypography::font(TextRole::labelStrong));
    setToolTip(metrics.horizontalAdvance(m_title) > textWidth() ? m_title : QString());
}

void AiLessonCandidateFrame::paintEvent(QPaintEvent *)
{
    const AppThemeColors &colors = AppThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The whole box's outline, cut to this band: the top band shows the upper corners, the
    // foot the lower ones, a row only the sides.
    const qreal reach = 2.0 * candidateFrameRadius;
    // The half pixel inset centres the one pixel pen on whole pixels and keeps it inside the
    // widget.
    QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Pushing an edge out by twice the radius moves its corners and its line out of sight. It also
    // keeps the box tall enough for the full radius: a foot 8 high gives 7 + 32 = 39, more than
    // the 32 that two corners need.
    if (m_band != Band::top)
        box.setTop(box.top() - reach);
    if (m_band != Band::foot)
        box.setBottom(box.bottom() + reach);
    QPainterPath outline;
    outline.addRoundedRect(box, candidateFrameRadius, candidateFrameRadius);
    painter.setPen(QPen(colors.border, 1));
    painter.setBrush(colors.surface);
    painter.drawPath(outline);
    // Drawn after the outline, whose fill would cover it, and without antialiasing so that it
    // stays one crisp pixel.
    if (m_divided) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillRect(QRect(candidateFrameInset, 0, width() - 2 * candidateFrameInset, 1), colors.borderSoft);
    }
    if (m_band != Band::row)
        return;
    const int divider = m_divided ? 1 : 0;
    // The text area starts below the divider, so the two lines are centred in the same space as in
    // a row without one.
    TwoLineText::paint(painter, QRect(candidateFrameInset, divider, textWidth(), height() - divider), m_title,
                       AppTypography::font(TextRole::labelStrong), m_time, AppTypography::font(TextRole::bodySmall), 2,
                       colors);
}
#include "moc_ai_lesson_candidate_frame.cpp"
