/*
 * Asks for confirmation before a lesson is deleted, with a coroutine for each case: a single
 * lesson, a finished lesson with possible refunds, and an occurrence of a series. The first two
 * build a card, give it buttons and a ModalSheet in deleteLessonDialogSheet, and wait for the
 * sheet's result in deleteLessonDialogAnswerOf. They share one seam, which is asked before a card
 * is built and replaces the whole dialog when it holds an answer. The series case only arranges
 * its texts and hands over to DeleteRecurrenceDialog.
 */
#include "ui/dialog/delete_lesson_dialog.h"

#include "core/l10n/app_localizations.h"
#include "core/util/lesson_hour_format.h"
#include "core/util/icu_date_format.h"
#include "ui/dialog/app_dialog_card.h"
#include "ui/dialog/delete_recurrence_dialog.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/dialog/next_answer_seam.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/theme/rich_text.h"
#include "ui/widgets/line_glyph.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
using Request = std::optional<DeleteLessonDialog::FinishedRequest>;

// Created on first use and shared by both plain dialogs, so a queued answer goes to whichever of
// them is shown next. It lives until the program ends and so outlasts a single test.
NextAnswerSeam<bool, Request> &deleteLessonDialogSeam()
{
    static NextAnswerSeam<bool, Request> instance;
    return instance;
}

// Takes the colour by value, so the palette entry it came from keeps its own alpha.
QColor deleteLessonDialogWithAlpha(QColor color, float alpha)
{
    color.setAlphaF(alpha);
    return color;
}

class RefundBadge : public QWidget {
public:
    explicit RefundBadge(QWidget *parent) : QWidget(parent) { setFixedSize(28, 28); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppThemeColors &c = AppThemeColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(c.success);
        p.drawEllipse(rect());
        // The 16-pixel glyph sits 6 pixels from each side of the 28-pixel disc. Comparing
        // addresses tells whether the dark palette is in use, which works because c is a reference
        // to the palette itself; a copy would never match.
        LineGlyph::paint(p, LineGlyph::Shape::repeat, QRectF(6, 6, 16, 16),
                         AppTheme::onPrimary(&c == &AppThemeColors::dark()), 1.6);
    }
};

// The success-tinted box of refund lines, with a thin rule between lines.
class RefundBox : public QWidget {
public:
    RefundBox(const QList<MemberRefund> &refunds, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("deleteFinishedRefunds"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(14, 4, 14, 4);
        layout->setSpacing(0);
        const auto texts = L();
        for (const MemberRefund &refund : refunds) {
            auto *row = new QWidget(this);
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(0, 8, 0, 8);
            line->setSpacing(10);
            line->addWidget(new RefundBadge(row));
            auto *text = new QLabel(row);
            text->setObjectName(QStringLiteral("deleteFinishedRefundLine"));
            text->setTextFormat(Qt::RichText);
            // The line is joined from the name, the linking words, the hours and the unit. The
            // label reads it as HTML, so the translated words are escaped; a "<" or "&" in them
            // would otherwise be taken as markup.
            text->setText(RichText::run(refund.name, TextTone::successInk, QFont::DemiBold)
                          + texts->lessonRefundMid().toHtmlEscaped()
                          + RichText::run(DeleteLessonDialog::refundHours(refund.hours), TextTone::success,
                                          QFont::Bold)
                          + texts->commonLessonHourUnitSuffix().toHtmlEscaped());
            AppTypography::setRole(text, TextRole::caption, TextTone::primary);
            line->addWidget(text, 1);
            layout->addWidget(row);
            // Kept for paintEvent, which needs the place the layout gave each row.
            m_rows.append(row);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppThemeColors &c = AppThemeColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        p.fillPath(path, deleteLessonDialogWithAlpha(c.success, 0.16f));
        // Starts at the second row so that no rule runs along the top of the box: three rows get
        // two rules, none gets none. The rows are direct children, so their geometry is already in
        // the box's coordinates. The 14 repeats the layout's side margin; a box 300 wide gets a
        // rule of 272.
        for (int i = 1; i < m_rows.size(); ++i) {
            const int y = m_rows[i]->geometry().top();
            p.fillRect(QRect(14, y, width() - 28, 1), deleteLessonDialogWithAlpha(c.success, 0.28f));
        }
    }

private:
    QList<QWidget *> m_rows;
};

// Shared ending of both plain dialogs. Cancel finishes the sheet with false and confirm with true,
// so a pressed Cancel stays distinct from a dismissal, which leaves no value. The prefix
// "deleteLesson" becomes "deleteLessonCancel" and "deleteLessonConfirm".
ModalSheet *deleteLessonDialogSheet(AppDialogCard *card, QWidget *context, const QString &confirmText,
                                   const QString &buttonPrefix)
{
    const auto texts = L();
    QPushButton *cancel = card->addButton(texts->actionCancel(), AppDialogBtn::plain, buttonPrefix + QStringLiteral("Cancel"));
    QPushButton *confirm = card->addButton(confirmText, AppDialogBtn::danger, buttonPrefix + QStringLiteral("Confirm"));
    cancel->setDefault(true);
    auto *sheet = new ModalSheet(context, card);
    // The sheet is also the context object of the connection, so Qt drops the connection with the
    // sheet and the captured pointer is not used after that.
    QObject::connect(cancel, &QPushButton::clicked, sheet, [sheet] { sheet->finish(false); });
    QObject::connect(confirm, &QPushButton::clicked, sheet, [sheet] { sheet->finish(true); });
    return sheet;
}

ModalSheet *singleCard(QWidget *context)
{
    const auto texts = L();
    auto *card = new AppDialogCard(AppDialogType::danger, texts->lessonDeleteSingleTitle(),
                                   texts->lessonDeleteSingleMessage());
    card->setObjectName(QStringLiteral("deleteLessonDialog"));
    card->title()->setObjectName(QStringLiteral("deleteLessonTitle"));
    card->content()->setObjectName(QStringLiteral("deleteLessonMessage"));
    return deleteLessonDialogSheet(card, context, texts->actionDelete(), QStringLiteral("deleteLesson"));
}

// Whether refunds is empty decides three things that have to agree: the description, the refund
// box and the confirm button's text. Without refunds the box is left out and the button speaks of
// deleting alone.
ModalSheet *finishedCard(QWidget *context, const QString &lessonTitle, const QList<MemberRefund> &refunds)
{
    const auto texts = L();
    auto *card = new AppDialogCard(AppDialogType::danger, texts->lessonDeleteFinishedTitle(), QString());
    card->setObjectName(QStringLiteral("deleteFinishedDialog"));
    card->title()->setObjectName(QStringLiteral("deleteFinishedTitle"));
    // The lesson's title in bold inside the message needs a label of its own.
    auto *message = new QLabel(card);
    message->setObjectName(QStringLiteral("deleteFinishedMessage"));
    message->setWordWrap(true);
    message->setTextFormat(Qt::RichText);
    const QString description = refunds.isEmpty() ? texts->lessonDeleteFinishedNoRefundDesc()
                                                  : texts->lessonDeleteFinishedRefundDesc();
    // The label is rich text for the sake of the bold title, so the quotation marks and the
    // description are escaped before they are joined to it.
    message->setText(texts->commonQuoteOpen().toHtmlEscaped() + RichText::run(lessonTitle, QFont::DemiBold)
                     + texts->commonQuoteClose().toHtmlEscaped() + description.toHtmlEscaped());
    AppTypography::setRole(message, TextRole::caption, TextTone::sub);
    card->addBody(message);
    if (!refunds.isEmpty())
        card->addBody(new RefundBox(refunds, card));
    const QString confirmText = refunds.isEmpty() ? texts->commonConfirmDelete() : texts->lessonDeleteDeleteAndRefund();
    return deleteLessonDialogSheet(card, context, confirmText, QStringLiteral("deleteFinished"));
}

// Waits for the sheet and reads only the returned value afterwards, not the sheet. The result has
// three states, and a pressed Cancel is an optional holding false: a caller that merely tests
// whether the optional has a value would take it for a yes.
QCoro::Task<std::optional<bool>> deleteLessonDialogAnswerOf(ModalSheet *sheet)
{
    const std::optional<QVariant> value = co_await sheet->result();
    if (!value)
        co_return std::nullopt;
    co_return value->toBool();
}
} // namespace

QString DeleteLessonDialog::refundHours(double hours)
{
    return LessonHourFormat::oneDecimal(hours);
}

// Because the answer is optional, a test can queue a dismissal as well as a yes or a no.
void DeleteLessonDialog::setNextAnswerForTesting(std::optional<bool> answer)
{
    deleteLessonDialogSeam().push(answer);
}

QList<std::optional<DeleteLessonDialog::FinishedRequest>> DeleteLessonDialog::shownForTesting()
{
    return deleteLessonDialogSeam().shown();
}

void DeleteLessonDialog::resetForTesting()
{
    deleteLessonDialogSeam().reset();
}

QCoro::Task<std::optional<bool>> showDeleteLessonDialog(QWidget *context)
{
    // Asked first, so with a queued answer neither a card nor a sheet is created and context is
    // not used.
    if (deleteLessonDialogSeam().hasAnswer())
        co_return deleteLessonDialogSeam().take(std::nullopt);
    co_return co_await deleteLessonDialogAnswerOf(singleCard(context));
}

// The title and the refunds are taken by value because a coroutine can outlive the call that
// started it; references to a caller's temporaries could dangle after the first suspension.
QCoro::Task<std::optional<bool>> showDeleteFinishedLessonDialog(QWidget *context, QString lessonTitle,
                                                                QList<MemberRefund> refunds)
{
    if (deleteLessonDialogSeam().hasAnswer())
        co_return deleteLessonDialogSeam().take(DeleteLessonDialog::FinishedRequest{lessonTitle, refunds});
    co_return co_await deleteLessonDialogAnswerOf(finishedCard(context, lessonTitle, refunds));
}

QCoro::Task<std::optional<Scope>> showDeleteRecurrenceLessonDialog(QWidget *context, QString afterLabel,
                                                                   QString subtitle, QString singleLabel)
{
    // The members run message, single, after, while the parameters run after, message, single. All
    // are QString, so a mix-up would compile without a warning.
    DeleteRecurrenceDialog::Texts texts{std::move(subtitle), std::move(singleLabel), std::move(afterLabel)};
    co_return co_await DeleteRecurrenceDialog::show(context, std::move(texts));
}

QCoro::Task<std::optional<Scope>> showDeleteRecurrenceLessonDialogAt(QWidget *context,
                                                                     QDateTime occurrenceStart)
{
    const auto texts = L();
    // The skeleton names only the fields wanted, month and day; their order and form come from the
    // locale, such as "Jul 4" in US English.
    const QString date = IcuDateFormat::formatSkeleton(occurrenceStart, QStringLiteral("MMMd"),
                                                       texts->localeName());
    QString after = texts->lessonDeleteAfterDateLabel(date);
    QString subtitle = texts->lessonDeleteRecurrenceSubtitle();
    QString single = texts->lessonDeleteSingleDateLabel(date);
    // The arguments follow the parameter order of the function above: after, subtitle, single.
    co_return co_await showDeleteRecurrenceLessonDialog(context, std::move(after), std::move(subtitle),
                                                        std::move(single));
}
