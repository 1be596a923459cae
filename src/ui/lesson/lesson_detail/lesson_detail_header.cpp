/*
 * Builds the top block of the lesson detail out of plain labels, small frames and glyph widgets.
 * The constructor stacks the rows from top to bottom in one column, leaving out the repeat row
 * when there is no summary. One helper makes the text labels, another the rounded status badges,
 * which reuse the label helper. Object names matter here: the style sheets select the colour
 * square and the badges by them.
 */
#include "ui/lesson/lesson_detail/lesson_detail_header.h"

#include "core/l10n/app_localizations.h"
#include "ui/lesson/lesson_detail/lesson_detail_glyph.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// Plain text is forced because QLabel otherwise guesses the format, and a title such as
// "<b>Anna</b>" would then lose its tags and turn bold.
QLabel *lessonDetailHeaderTextLabel(const QString &text, const QString &name, TextRole role, TextTone tone, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    AppTypography::setRole(label, role, tone);
    return label;
}

// A non-empty other replaces the status text and also gives the badge its second set of object
// names, so the two badges of one header can be told apart.
QWidget *statusBadge(bool finished, bool unconfirmed, QWidget *parent, const QString &other = {})
{
    const AppThemeColors &c = AppThemeColors::current();
    // This must come before the colours are chosen: a badge with its own text takes the warning
    // colour and the clock even if finished was passed as true.
    finished = finished && other.isEmpty();
    const QColor ink = finished ? c.success : c.warn;
    QColor fill = ink;
    fill.setAlphaF(0.16f);
    auto *badge = new QFrame(parent);
    const QString name = other.isEmpty() ? QStringLiteral("lessonStatusBadge") : QStringLiteral("lessonConfirmingBadge");
    badge->setObjectName(name);
    // The selector keeps the background on the frame itself; without it the label and the glyph
    // inside would take it too. HexArgb is needed because the default colour name drops the alpha
    // value.
    badge->setStyleSheet(QStringLiteral("#%2 { background: %1; border-radius: 12px; }")
                             .arg(fill.name(QColor::HexArgb), name));
    auto *row = new QHBoxLayout(badge);
    row->setContentsMargins(8, 4, 10, 4);
    row->setSpacing(4);
    row->addWidget(new LessonDetailGlyph::View(finished ? LessonDetailGlyph::Shape::checkCircle
                                                        : LessonDetailGlyph::Shape::clock,
                                               ink, 16, badge));
    const auto texts = L();
    // The order decides: finished wins over unconfirmed, so a lesson known to be finished never
    // reads as an unconfirmed finish.
    const QString text = !other.isEmpty() ? other
        : finished                       ? texts->lessonStateComplete()
        : unconfirmed                    ? texts->lessonFinishUnconfirmed()
                                         : texts->lessonIncomplete();
    auto *label = lessonDetailHeaderTextLabel(text,
                            other.isEmpty() ? QStringLiteral("lessonStatusText") : QStringLiteral("lessonConfirmingText"),
                            TextRole::captionStrong,
                            finished ? TextTone::success : TextTone::warn, badge);
    // Undoes the wrapping the helper turned on, so that the badge stays one line high.
    label->setWordWrap(false);
    row->addWidget(label);
    return badge;
}
} // namespace

// The content is read here and not kept, so a changed lesson needs a new header.
LessonDetailHeader::LessonDetailHeader(const Content &content, QWidget *parent)
    : QWidget(parent)
{
    const AppThemeColors &c = AppThemeColors::current();
    setObjectName(QStringLiteral("lessonDetailHeader"));

    auto *square = new QFrame(this);
    square->setObjectName(QStringLiteral("lessonColorSquare"));
    square->setFixedSize(14, 14);
    square->setStyleSheet(QStringLiteral("#lessonColorSquare { background: %1; border-radius: 4px; }")
                              .arg(content.color.name(QColor::HexArgb)));
    auto *title = lessonDetailHeaderTextLabel(content.title, QStringLiteral("lessonTitle"), TextRole::headline,
                            TextTone::primary, this);
    // The square sits centred on the title's first line.
    const QFontMetrics titleMetrics(AppTypography::font(TextRole::headline, title->font()));
    auto *squareColumn = new QVBoxLayout;
    // With a line height of 30 the margin is (30 - 14) / 2 = 8. The lower bound of 0 covers a font
    // whose line is shorter than the square.
    squareColumn->setContentsMargins(0, std::max(0, (titleMetrics.height() - square->height()) / 2), 0, 0);
    squareColumn->addWidget(square);
    // Takes up the height of further title lines, so the square stays beside the first one.
    squareColumn->addStretch(1);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    titleRow->addLayout(squareColumn);
    titleRow->addWidget(title, 1);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 8);
    column->setSpacing(8);
    column->addLayout(titleRow);
    column->addWidget(lessonDetailHeaderTextLabel(content.timeText, QStringLiteral("lessonTime"), TextRole::bodySmall,
                                TextTone::sub, this));
    if (!content.repeatSummary.isEmpty()) {
        auto *repeatRow = new QHBoxLayout;
        repeatRow->setSpacing(6);
        repeatRow->addWidget(new LessonDetailGlyph::View(LessonDetailGlyph::Shape::repeat,
                                                         c.textSub, 16, this),
                             0, Qt::AlignTop);
        repeatRow->addWidget(lessonDetailHeaderTextLabel(content.repeatSummary, QStringLiteral("lessonRepeat"),
                                       TextRole::caption, TextTone::sub, this),
                             1);
        column->addLayout(repeatRow);
    }
    auto *badgeRow = new QHBoxLayout;
    badgeRow->addWidget(statusBadge(content.finished, content.finishUnconfirmed, this));
    if (content.confirming) {
        badgeRow->addSpacing(8);
        badgeRow->addWidget(statusBadge(false, false, this, L()->writeConfirming()));
    }
    // Keeps the badges at the left at their own width.
    badgeRow->addStretch(1);
    column->addSpacing(2);
    column->addLayout(badgeRow);
}
#include "moc_lesson_detail_header.cpp"
