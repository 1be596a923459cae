/*
 * Builds the card that asks to confirm a renewal or refund and waits for the answer. One refund
 * flag runs through it, choosing the badge's sign and tint and the look of the OK button, so the
 * three agree. The card doesn't close itself: its buttons emit signals, and show() turns these
 * into the end of the modal sheet that holds the card. A prepared answer in the test seam skips
 * card and sheet altogether.
 */
#include "ui/edit_lesson_hour/edit_lesson_hour_confirm_dialog.h"

#include "core/l10n/app_localizations.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int editLessonHourConfirmWidth = 360;

// The small rounded badge before the title: + on the primary tint, − on the danger tint.
class EditLessonHourSignBadge : public QWidget {
public:
    EditLessonHourSignBadge(bool refund, QWidget *parent)
        : QWidget(parent)
        , m_refund(refund)
    {
        setFixedSize(28, 28);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Read at each paint, not kept, so a repaint takes the colours current by then.
        const AppThemeColors &c = AppThemeColors::current();
        QColor fill = m_refund ? c.danger : c.primarySoft;
        // Only the danger colour needs fading, to 16 %; primarySoft is used as it comes. fill is a
        // copy, so the theme's own colour stays opaque for the sign.
        if (m_refund)
            fill.setAlphaF(0.16);
        const QColor ink = m_refund ? c.danger : c.primary;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
        painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
        // Taken from a QRectF because the integer QRect centre of a 28-pixel square is (13, 13),
        // not (14, 14). From 14 the strokes run from 8 to 20, evenly spaced from both edges.
        const QPointF centre = QRectF(rect()).center();
        painter.drawLine(centre - QPointF(6, 0), centre + QPointF(6, 0));
        if (!m_refund)
            painter.drawLine(centre - QPointF(0, 6), centre + QPointF(0, 6));
    }

private:
    bool m_refund;
};
} // namespace

EditLessonHourConfirmDialog::EditLessonHourConfirmDialog(const EditLessonHourConfirmation &confirmation,
                                                         QWidget *parent)
    : AppDialogCard(std::nullopt, confirmation.title, QString(), parent)
{
    const auto texts = L();
    setObjectName(QStringLiteral("editLessonHourConfirmDialog"));
    setMaxWidth(editLessonHourConfirmWidth);
    title()->setObjectName(QStringLiteral("editLessonHourConfirmTitle"));
    setTitleLead(new EditLessonHourSignBadge(confirmation.refund, this));

    auto *rows = new QVBoxLayout;
    rows->setSpacing(12);
    // The index ends each object name, so the first row holds editLessonHourConfirmLabel0 and
    // editLessonHourConfirmValue0; reordering the rows moves the names with them.
    for (int i = 0; i < confirmation.rows.size(); ++i) {
        auto *row = new QHBoxLayout;
        auto *label = new QLabel(confirmation.rows[i].first, this);
        label->setObjectName(QStringLiteral("editLessonHourConfirmLabel%1").arg(i));
        // QLabel would otherwise guess the format and render text that looks like markup.
        label->setTextFormat(Qt::PlainText);
        AppTypography::setRole(label, TextRole::bodySmall, TextTone::sub);
        auto *value = new QLabel(confirmation.rows[i].second, this);
        value->setObjectName(QStringLiteral("editLessonHourConfirmValue%1").arg(i));
        value->setTextFormat(Qt::PlainText);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        AppTypography::setRole(value, TextRole::bodyStrong);
        row->addWidget(label);
        row->addStretch();
        row->addWidget(value);
        rows->addLayout(row);
    }
    addBody(rows);

    // Cancel in an outline of the secondary text; OK filled in the mode's colour.
    QPushButton *cancel = addButton(texts->actionCancel(), AppDialogBtn::plain, QStringLiteral("editLessonHourConfirmCancel"));
    QPushButton *ok = addButton(texts->actionOk(), confirmation.refund ? Look::alertDangerFillButton : Look::alertPrimaryButton,
                                QStringLiteral("editLessonHourConfirmOk"));
    cancel->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &EditLessonHourConfirmDialog::cancelled);
    connect(ok, &QPushButton::clicked, this, &EditLessonHourConfirmDialog::confirmed);
}

// The confirmation is taken by value, so it lives in the coroutine's frame and not with the
// caller.
QCoro::Task<std::optional<bool>> EditLessonHourConfirmDialog::show(QWidget *context,
                                                                 EditLessonHourConfirmation confirmation)
{
    if (seam().hasAnswer())
        co_return seam().take(std::move(confirmation));
    auto *dialog = new EditLessonHourConfirmDialog(confirmation);
    auto *sheet = new ModalSheet(context, dialog);
    // With the sheet as context, the connection ends when the sheet is destroyed, so the captured
    // pointer isn't used after that.
    connect(dialog, &EditLessonHourConfirmDialog::confirmed, sheet, [sheet] { sheet->finish(true); });
    connect(dialog, &EditLessonHourConfirmDialog::cancelled, sheet, &ModalSheet::dismiss);
    const std::optional<QVariant> answer = co_await sheet->result();
    // No answer and a false one both become nothing, so a caller need only test whether a value is
    // there.
    if (!answer || !answer->toBool())
        co_return std::nullopt;
    co_return true;
}
#include "moc_edit_lesson_hour_confirm_dialog.cpp"
