#include "ui/dialog/delete_lesson_dialog.h"

#include "core/l10n/app_localizations.h"
#include "core/util/lesson_hour_format.h"
#include "core/util/icu_date_format.h"
#include "ui/dialog/delete_recurrence_dialog.h"
#include "ui/dialog/dialog_badge.h"
#include "ui/dialog/dialog_card.h"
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

NextAnswerSeam<bool, Request> &deleteLessonDialogSeam()
{
    static NextAnswerSeam<bool, Request> instance;
    return instance;
}

QColor deleteLessonDialogWithAlpha(QColor color, float alpha)
{
    color.setAlphaF(alpha);
    return color;
}

QLabel *deleteLessonDialogCentredLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The line between the two halves of the single dialog's button row, and above it.
class Rule : public QWidget {
public:
    Rule(Qt::Orientation orientation, QWidget *parent) : QWidget(parent)
    {
        if (orientation == Qt::Horizontal)
            setFixedHeight(1);
        else
            setFixedWidth(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), AppThemeColors::current().borderSoft);
    }
};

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
            text->setText(RichText::run(refund.name, TextTone::successInk, QFont::DemiBold)
                          + texts->lessonRefundMid().toHtmlEscaped()
                          + RichText::run(DeleteLessonDialog::refundHours(refund.hours), TextTone::success,
                                          QFont::Bold)
                          + texts->commonLessonHourUnitSuffix().toHtmlEscaped());
            AppTypography::setRole(text, TextRole::caption, TextTone::primary);
            line->addWidget(text, 1);
            layout->addWidget(row);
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
        for (int i = 1; i < m_rows.size(); ++i) {
            const int y = m_rows[i]->geometry().top();
            p.fillRect(QRect(14, y, width() - 28, 1), deleteLessonDialogWithAlpha(c.success, 0.28f));
        }
    }

private:
    QList<QWidget *> m_rows;
};

DialogCard *singleCard(ModalSheet *&sheetOut, QWidget *context)
{
    const AppThemeColors &c = AppThemeColors::current();
    const auto texts = L();
    auto *card = new DialogCard(QStringLiteral("deleteLessonDialog"), 320);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 24, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new DialogBadge(AppDialogType::danger, card, 48), 0, Qt::AlignHCenter);
    layout->addSpacing(14);
    auto *title = deleteLessonDialogCentredLabel(QStringLiteral("deleteLessonTitle"), card);
    title->setTextFormat(Qt::PlainText);
    title->setText(texts->lessonDeleteSingleTitle());
    AppTypography::setRole(title, TextRole::sheetTitle);
    layout->addWidget(title);
    layout->addSpacing(8);
    auto *message = deleteLessonDialogCentredLabel(QStringLiteral("deleteLessonMessage"), card);
    message->setTextFormat(Qt::RichText);
    message->setText(RichText::paragraph(texts->lessonDeleteSingleMessage().toHtmlEscaped(), 1.5));
    AppTypography::setRole(message, TextRole::caption, TextTone::sub);
    message->setContentsMargins(20, 0, 20, 0);
    layout->addWidget(message);
    layout->addSpacing(20);
    layout->addWidget(new Rule(Qt::Horizontal, card));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    auto *cancel = DialogCard::button(texts->actionCancel(), c.surface, c.textPrimary, QColor(), 50, card);
    cancel->setObjectName(QStringLiteral("deleteLessonCancel"));
    cancel->setDefault(true);
    auto *remove = DialogCard::button(texts->actionDelete(), c.surface, c.danger, QColor(), 50, card);
    remove->setObjectName(QStringLiteral("deleteLessonConfirm"));
    buttons->addWidget(cancel, 1);
    buttons->addWidget(new Rule(Qt::Vertical, card));
    buttons->addWidget(remove, 1);
    layout->addLayout(buttons);

    auto *sheet = new ModalSheet(context, card);
    QObject::connect(cancel, &QPushButton::clicked, sheet, [sheet] { sheet->finish(false); });
    QObject::connect(remove, &QPushButton::clicked, sheet, [sheet] { sheet->finish(true); });
    sheetOut = sheet;
    return card;
}

DialogCard *finishedCard(ModalSheet *&sheetOut, QWidget *context, const QString &lessonTitle,
                         const QList<MemberRefund> &refunds)
{
    const AppThemeColors &c = AppThemeColors::current();
    const auto texts = L();
    auto *card = new DialogCard(QStringLiteral("deleteFinishedDialog"), 340);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(20, 24, 20, 20);
    layout->setSpacing(0);
    layout->addWidget(new DialogBadge(AppDialogType::danger, card, 52), 0, Qt::AlignHCenter);
    layout->addSpacing(14);
    auto *title = deleteLessonDialogCentredLabel(QStringLiteral("deleteFinishedTitle"), card);
    title->setTextFormat(Qt::PlainText);
    title->setText(texts->lessonDeleteFinishedTitle());
    AppTypography::setRole(title, TextRole::cardTitle);
    layout->addWidget(title);
    layout->addSpacing(8);
    auto *message = deleteLessonDialogCentredLabel(QStringLiteral("deleteFinishedMessage"), card);
    message->setTextFormat(Qt::RichText);
    const QString description = refunds.isEmpty() ? texts->lessonDeleteFinishedNoRefundDesc()
                                                  : texts->lessonDeleteFinishedRefundDesc();
    message->setText(RichText::paragraph(texts->commonQuoteOpen().toHtmlEscaped()
                                             + RichText::run(lessonTitle, QFont::DemiBold)
                                             + texts->commonQuoteClose().toHtmlEscaped()
                                             + description.toHtmlEscaped(),
                                         1.55));
    AppTypography::setRole(message, TextRole::caption, TextTone::sub);
    layout->addWidget(message);
    if (!refunds.isEmpty()) {
        layout->addSpacing(14);
        layout->addWidget(new RefundBox(refunds, card));
    }
    layout->addSpacing(20);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto *cancel = DialogCard::button(texts->actionCancel(), c.surface2, c.textPrimary, QColor(), 46, card);
    cancel->setObjectName(QStringLiteral("deleteFinishedCancel"));
    cancel->setDefault(true);
    const QString confirmText = refunds.isEmpty() ? texts->commonConfirmDelete()
                                                  : texts->lessonDeleteDeleteAndRefund();
    auto *confirm = DialogCard::button(confirmText, c.danger, AppTheme::onDanger(AppTheme::isDark()), QColor(), 46,
                                       card);
    confirm->setObjectName(QStringLiteral("deleteFinishedConfirm"));
    buttons->addWidget(cancel, 1);
    buttons->addWidget(confirm, 1);
    layout->addLayout(buttons);

    auto *sheet = new ModalSheet(context, card);
    QObject::connect(cancel, &QPushButton::clicked, sheet, [sheet] { sheet->finish(false); });
    QObject::connect(confirm, &QPushButton::clicked, sheet, [sheet] { sheet->finish(true); });
    sheetOut = sheet;
    return card;
}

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
    if (deleteLessonDialogSeam().hasAnswer())
        co_return deleteLessonDialogSeam().take(std::nullopt);
    ModalSheet *sheet = nullptr;
    singleCard(sheet, context);
    co_return co_await deleteLessonDialogAnswerOf(sheet);
}

QCoro::Task<std::optional<bool>> showDeleteFinishedLessonDialog(QWidget *context, QString lessonTitle,
                                                                QList<MemberRefund> refunds)
{
    if (deleteLessonDialogSeam().hasAnswer())
        co_return deleteLessonDialogSeam().take(DeleteLessonDialog::FinishedRequest{lessonTitle, refunds});
    ModalSheet *sheet = nullptr;
    finishedCard(sheet, context, lessonTitle, refunds);
    co_return co_await deleteLessonDialogAnswerOf(sheet);
}

QCoro::Task<std::optional<Scope>> showDeleteRecurrenceLessonDialog(QWidget *context, QString afterLabel,
                                                                   QString subtitle, QString singleLabel)
{
    DeleteRecurrenceDialog::Texts texts{std::move(subtitle), std::move(singleLabel), std::move(afterLabel)};
    co_return co_await DeleteRecurrenceDialog::show(context, std::move(texts));
}

QCoro::Task<std::optional<Scope>> showDeleteRecurrenceLessonDialogAt(QWidget *context,
                                                                     QDateTime occurrenceStart)
{
    const auto texts = L();
    const QString date = IcuDateFormat::formatSkeleton(occurrenceStart, QStringLiteral("MMMd"),
                                                       texts->localeName());
    QString after = texts->lessonDeleteAfterDateLabel(date);
    QString subtitle = texts->lessonDeleteRecurrenceSubtitle();
    QString single = texts->lessonDeleteSingleDateLabel(date);
    co_return co_await showDeleteRecurrenceLessonDialog(context, std::move(after), std::move(subtitle),
                                                        std::move(single));
}
