/*
 * Draws the lesson conflict warning and runs it as an awaitable question. The dialog stacks a
 * scrolling list of lesson rows, the don't-ask-again box and two buttons, and reports the outcome
 * through its cancelled and proceeded signals. showLessonConflictDialog puts it in a ModalSheet,
 * turns those signals into the sheet's dismissal or result, and unpacks that result for the
 * caller. A click on a lesson only runs the caller's action and does not end the question.
 */
#include "ui/dialog/lesson_conflict_dialog.h"
#include "ui/widgets/two_line_text.h"

#include "core/l10n/app_localizations.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/focus_ring.h"
#include "ui/widgets/hover_button.h"
#include "ui/widgets/line_glyph.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int lessonConflictDialogCardWidth = 340;
constexpr int lessonConflictDialogListMaxHeight = 220;
constexpr int lessonConflictDialogRowHeight = 60;
constexpr int lessonConflictDialogDividerIndent = 16;

// One overlapping lesson: its colour bar, title, time and a chevron; a click opens it.
class LessonRow : public HoverButton {
public:
    // A missing title and an empty one both show the untitled text. Title and time are worked out
    // once here, so painting does not need the lesson.
    LessonRow(const NewLessonEntity &lesson, QWidget *parent)
        : HoverButton(parent)
        , m_color(lesson.color)
        , m_title(lesson.title.value_or(QString()).isEmpty() ? L()->calendarUntitledLesson()
                                                             : *lesson.title)
        , m_time(lesson.getSimpleTimeStr())
    {
        setFixedHeight(lessonConflictDialogRowHeight);
        setToolTip(m_title);
        setAccessibleName(m_title);
    }

    QString title() const { return m_title; }
    // As wide as the list makes it; the title elides.
    QSize sizeHint() const override { return QSize(160, lessonConflictDialogRowHeight); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppThemeColors &c = AppThemeColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || FocusRing::shown(this))
            p.fillRect(rect().adjusted(1, 0, -1, 0), c.surface2);
        // The bar is 3 wide and 32 high, centred in the row: at a height of 60 it starts at 14.
        const int left = 16;
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawRoundedRect(QRectF(left, (height() - 32) / 2.0, 3, 32), 1.5, 1.5);

        const int textLeft = left + 3 + 12;
        const int chevron = 16;
        // What remains after the chevron, its 16 margin at the right and a gap of 8. A row 300
        // wide leaves 300 - 31 - 16 - 16 - 8 = 229 for the text.
        const int textWidth = width() - textLeft - chevron - 16 - 8;
        TwoLineText::paint(p, QRect(textLeft, 0, textWidth, height()), m_title,
                           AppTypography::font(TextRole::labelStrong, font()), m_time,
                           AppTypography::font(TextRole::small, font()), 4, c);
        LineGlyph::paint(p, LineGlyph::Shape::chevronRight,
                         QRectF(width() - 16 - chevron, (height() - chevron) / 2.0, chevron, chevron),
                         c.textMute);
    }

private:
    QColor m_color;
    QString m_title;
    QString m_time;
};

// A thin line between rows, indented at both ends.
class Divider : public QWidget {
public:
    explicit Divider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The negative right adjustment moves that edge inwards, so a divider 300 wide draws its
        // line from 16 to 284.
        p.fillRect(rect().adjusted(lessonConflictDialogDividerIndent, 0, -lessonConflictDialogDividerIndent, 0),
                   AppThemeColors::current().borderSoft);
    }
};

// The don't-ask-again row: a small square box and its label; a click anywhere toggles it.
class TickRow : public QAbstractButton {
public:
    TickRow(const QString &text, QWidget *parent) : QAbstractButton(parent)
    {
        setText(text);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
    }
    // The width adds up the 16 box, the gap of 8, the text and 4 spare. It must use the same
    // caption font as paintEvent, or the label could be cut off.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(AppTypography::font(TextRole::caption, font()));
        return QSize(16 + 8 + metrics.horizontalAdvance(text()) + 4, qMax(28, metrics.height() + 8));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppThemeColors &c = AppThemeColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset of 0.6 is half the pen's width, so the stroke stays inside the 16 by 16
        // square: 14.8 + 1.2 = 16.
        const QRectF box(0.6, (height() - 16) / 2.0 + 0.6, 14.8, 14.8);
        if (isChecked()) {
            p.setPen(QPen(c.warn, 1.2));
            p.setBrush(c.warn);
            p.drawRoundedRect(box, 4, 4);
            LineGlyph::paint(p, LineGlyph::Shape::check, box.adjusted(1.5, 1.5, -1.5, -1.5),
                             Qt::white, 3);
        } else {
            p.setPen(QPen(FocusRing::shown(this) ? c.primary : c.border, 1.2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box, 4, 4);
        }
        p.setFont(AppTypography::font(TextRole::caption, font()));
        p.setPen(c.textSub);
        p.drawText(rect().adjusted(16 + 8, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
};

} // namespace

LessonConflictDialog::LessonConflictDialog(const QList<NewLessonEntity> &lessons,
                                           LessonConflictAction onTapLesson, QWidget *parent)
    : AppDialogCard(AppDialogType::confirm, L()->lessonConflictTitle(), L()->lessonConflictMessage(), parent)
    , m_onTapLesson(std::move(onTapLesson))
{
    const auto texts = L();
    setObjectName(QStringLiteral("lessonConflictDialog"));
    setMaxWidth(lessonConflictDialogCardWidth);
    title()->setObjectName(QStringLiteral("lessonConflictTitle"));
    content()->setObjectName(QStringLiteral("lessonConflictMessage"));
    // Bodies are added in reading order: the list first, the tick row after it.
    addBody(buildList(lessons));

    auto *tick = new TickRow(texts->commonDontAskAgain(), this);
    tick->setObjectName(QStringLiteral("lessonConflictDontAskAgain"));
    // The member follows the box at each toggle, so the proceed handler can read it without
    // knowing the button.
    connect(tick, &QAbstractButton::toggled, this, [this](bool on) { m_dontAskAgain = on; });
    auto *tickRow = new QHBoxLayout;
    tickRow->setContentsMargins(0, 0, 0, 0);
    // AlignLeft holds the button at its hinted width; stretched, the empty space right of the
    // label would toggle it too.
    tickRow->addWidget(tick, 0, Qt::AlignLeft);
    addBody(tickRow);

    QPushButton *cancel = addButton(texts->actionCancel(), AppDialogBtn::plain, QStringLiteral("lessonConflictCancel"));
    // The default button is the one that does not schedule the overlapping lesson.
    cancel->setDefault(true);
    QPushButton *proceed = addButton(texts->lessonConflictProceed(), AppDialogBtn::primary,
                                     QStringLiteral("lessonConflictProceed"));
    connect(cancel, &QPushButton::clicked, this, &LessonConflictDialog::cancelled);
    // The box's state is read at the click, so a tick set or removed just before it counts.
    // Cancelling carries no result, and the box's state is dropped.
    connect(proceed, &QPushButton::clicked, this, [this] {
        Q_EMIT proceeded(LessonConflictResult{true, m_dontAskAgain});
    });
}

// Builds one row for each lesson in the given order, with a divider before each row but the first,
// inside a scroll area whose height is fixed from the number of lessons.
QWidget *LessonConflictDialog::buildList(const QList<NewLessonEntity> &lessons)
{
    const AppThemeColors &c = AppThemeColors::current();
    // Created without a parent because setWidget below hands it to the scroll area, which then
    // owns it.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("lessonConflictRows"));
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (qsizetype index = 0; index < lessons.size(); ++index) {
        if (index > 0)
            rows->addWidget(new Divider(content));
        auto *row = new LessonRow(lessons.at(index), content);
        row->setObjectName(QStringLiteral("lessonConflictRow%1").arg(index));
        // The handler keeps its own copy, since the list is a reference that may be gone by the
        // time of a click.
        const NewLessonEntity lesson = lessons.at(index);
        connect(row, &QAbstractButton::clicked, this, [this, lesson] {
            // Calling an empty std::function throws, so a dialog without an action simply ignores
            // the click.
            if (m_onTapLesson)
                m_onTapLesson(lesson);
        });
        rows->addWidget(row);
    }

    auto *list = new QScrollArea(this);
    list->setObjectName(QStringLiteral("lessonConflictList"));
    list->setWidget(content);
    // Lets the content follow the list's width; otherwise the rows would not stretch to fill it.
    list->setWidgetResizable(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setFrameShape(QFrame::NoFrame);
    // The id selectors keep the border and background to these two widgets; a bare rule would
    // spread to the children as well.
    list->setStyleSheet(QStringLiteral("#lessonConflictList { background: %1; border: 1px solid %2;"
                                       " border-radius: 12px; }"
                                       "#lessonConflictRows { background: transparent; }")
                            .arg(c.surface.name(), c.border.name()));
    // The viewport covers the scroll area, and filling it would hide the rounded background.
    list->viewport()->setAutoFillBackground(false);
    // Rows are 60 high and dividers 1. Three lessons give 3 * 60 + 2 = 182, plus 2 for the border
    // makes 184. Four give 243 + 2 = 245, which is capped at 220 and scrolls. qMax keeps an empty
    // list from counting -1 dividers. A change to the row height or the divider must stay in line
    // with this sum.
    const int contentHeight = int(lessons.size()) * lessonConflictDialogRowHeight + int(qMax<qsizetype>(0, lessons.size() - 1));
    list->setFixedHeight(qMin(contentHeight + 2, lessonConflictDialogListMaxHeight));
    return list;
}

// The list and the action are taken by value because a coroutine outlives the call that starts it,
// and references could dangle once it suspends.
QCoro::Task<std::optional<LessonConflictResult>> showLessonConflictDialog(
    QWidget *context, QList<NewLessonEntity> lessons, LessonConflictAction onTapLesson)
{
    // An answer prepared in the seam is returned at once, with the lessons handed to it, and no
    // dialog is built.
    auto &seam = LessonConflictDialog::seam();
    if (seam.hasAnswer())
        co_return seam.take(lessons);
    auto *dialog = new LessonConflictDialog(lessons, std::move(onTapLesson));
    auto *sheet = new ModalSheet(context, dialog);
    QObject::connect(dialog, &LessonConflictDialog::cancelled, sheet, &ModalSheet::dismiss);
    // The result travels as a QVariant and must be read back as the same type below. With the
    // sheet as context object, the connection ends when the sheet is destroyed.
    QObject::connect(dialog, &LessonConflictDialog::proceeded, sheet,
                     [sheet](LessonConflictResult result) { sheet->finish(QVariant::fromValue(result)); });
    // Suspends here until the sheet closes. An empty value means it was dismissed, which is kept
    // apart from a result.
    const std::optional<QVariant> value = co_await sheet->result();
    if (!value)
        co_return std::nullopt;
    co_return value->value<LessonConflictResult>();
}
#include "moc_lesson_conflict_dialog.cpp"
