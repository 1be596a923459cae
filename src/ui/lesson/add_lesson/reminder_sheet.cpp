/*
 * Shows the reminder choices as a column of rows in a dialog card and turns a click into a number
 * of minutes. The static pick wraps the card in a ModalSheet, finishes the sheet with the picked
 * number and resumes its caller with it. Two kinds of "none" stay apart: noReminder means the user
 * chose to have no reminder, while an empty optional means the sheet closed without a choice.
 */
#include "ui/lesson/add_lesson/reminder_sheet.h"

#include "core/l10n/app_localizations.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/lesson/add_lesson/lesson_form_row.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/svg_icon.h"
#include "ui/widgets/tap_area.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {
// One choice: its label and, when current, a check mark.
class ReminderRow : public TapArea {
public:
    ReminderRow(const QString &label, bool current, QWidget *parent)
        : TapArea(parent)
        , m_label(label)
        , m_current(current)
    {
        setAccessibleName(label);
        setFixedHeight(48);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppThemeColors &c = AppThemeColors::of(this);
        QPainter painter(this);
        paintInteraction(painter, QRectF(rect()).adjusted(2, 2, -2, -2), 10, c.textPrimary);
        painter.setFont(AppTypography::font(m_current ? TextRole::bodyStrong : TextRole::body, font()));
        painter.setPen(m_current ? c.primaryInk : c.textPrimary);
        // The 44 on the right holds the check mark: its 14 margin, its 20 width and a gap of 10.
        // It is kept free on unmarked rows too, so the labels share one width.
        painter.drawText(rect().adjusted(14, 0, -44, 0), Qt::AlignVCenter | Qt::AlignLeft, m_label);
        if (m_current)
            painter.drawPixmap(width() - 14 - 20, (height() - 20) / 2,
                               SvgIcon::pixmap(LessonFormRow::iconPath(QStringLiteral("check")),
                                               QSize(20, 20), devicePixelRatioF(), c.primaryInk));
    }

private:
    QString m_label;
    bool m_current;
};
} // namespace

ReminderSheet::ReminderSheet(const QList<BaseAddLessonPageState::ReminderChoice> &choices,
                             std::optional<int> current, Hint hintShown, QWidget *parent)
    : DialogCard(QStringLiteral("reminderSheet"), 420, parent)
{
    const auto t = L();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 20, 16, 16);
    column->setSpacing(4);
    auto *title = new QLabel(t->lessonReminderPickTitle(), this);
    title->setObjectName(QStringLiteral("reminderSheetTitle"));
    AppTypography::setRole(title, TextRole::sheetTitle, TextTone::primary);
    auto *hint = new QLabel(t->lessonReminderWechatHint(), this);
    hint->setObjectName(QStringLiteral("reminderSheetHint"));
    hint->setWordWrap(true);
    AppTypography::setRole(hint, TextRole::caption, TextTone::mute);
    column->addWidget(title);
    column->addWidget(hint);
    hint->setVisible(hintShown == Hint::shown);
    column->addSpacing(8);
    for (const BaseAddLessonPageState::ReminderChoice &choice : choices) {
        // Both sides are optionals, and two empty ones compare equal, so the "no reminder" row
        // gets the check mark when nothing is set.
        auto *row = new ReminderRow(choice.label, choice.minutes == current, this);
        // The signal carries a plain int, so an empty choice travels as noReminder (-1). The
        // object name uses 0 in its place, giving "reminderChoice0" rather than a name with a
        // minus sign.
        const int minutes = choice.minutes.value_or(noReminder);
        row->setObjectName(QStringLiteral("reminderChoice%1").arg(minutes < 0 ? 0 : minutes));
        connect(row, &TapArea::clicked, this, [this, minutes] { Q_EMIT picked(minutes); });
        column->addWidget(row);
    }
}

QCoro::Task<std::optional<int>> ReminderSheet::pick(QWidget *context, std::optional<int> current)
{
    auto *card = new ReminderSheet(BaseAddLessonPageState::reminderChoices(), current);
    auto *sheet = new ModalSheet(context, card);
    // With the sheet as context object, the connection ends when the sheet is destroyed and the
    // lambda cannot run on a dead pointer.
    connect(card, &ReminderSheet::picked, sheet, [sheet](int minutes) { sheet->finish(minutes); });
    const std::optional<QVariant> value = co_await sheet->result();
    if (!value)
        co_return std::nullopt;
    // May be noReminder; callers have to turn -1 back into "none" before storing it as minutes.
    co_return value->toInt();
}
#include "moc_reminder_sheet.cpp"
