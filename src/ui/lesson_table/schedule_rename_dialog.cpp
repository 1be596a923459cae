/*
 * Shows a name field with cancel and confirm buttons in a modal sheet, and hands the typed name to
 * a callback supplied by the caller. Confirming is asynchronous: the dialog stays open while the
 * callback runs, takes no second submission meanwhile, and emits done only if the answer is true.
 * Cancel emits done directly, and run links that signal to dismissing the sheet, which ends its
 * wait.
 */
#include "ui/lesson_table/schedule_rename_dialog.h"

#include "core/l10n/app_localizations.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/widgets/sheet_parts.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int scheduleRenameDialogDialogWidth = 340;
}

ScheduleRenameDialog::ScheduleRenameDialog(const QString &currentName, Submit submit, QWidget *parent)
    : QWidget(parent), m_submit(std::move(submit)), m_field(new QLineEdit(this))
{
    const AppThemeColors &c = AppThemeColors::current();
    const auto texts = L();
    setObjectName(QStringLiteral("scheduleRenameDialog"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 22, 22, 18);
    layout->setSpacing(14);
    auto *title = new QLabel(texts->scheduleRenameTitle(), this);
    title->setObjectName(QStringLiteral("scheduleRenameTitle"));
    AppTypography::setRole(title, TextRole::alertTitle, TextTone::primary);
    layout->addWidget(title);

    m_field->setObjectName(QStringLiteral("scheduleRenameField"));
    AppTypography::setRole(m_field, TextRole::body);
    m_field->setText(currentName);
    m_field->setPlaceholderText(texts->scheduleRenameHint());
    // Selects the whole name, so typing replaces it at once.
    m_field->selectAll();
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: 1px solid %2;"
                                          " border-radius: 10px; padding: 10px 12px; }"
                                          " QLineEdit:focus { border: 1.5px solid %3; }")
                               .arg(SheetParts::css(c.surface), SheetParts::css(c.border),
                                    SheetParts::css(c.primary)));
    layout->addWidget(m_field);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto *cancel = SheetParts::button(texts->actionCancel(), QColor(), c.textSub, this);
    cancel->setObjectName(QStringLiteral("scheduleRenameCancel"));
    m_confirm = SheetParts::button(texts->actionConfirm(), c.primary, QColor(Qt::white), this);
    m_confirm->setObjectName(QStringLiteral("scheduleRenameConfirm"));
    buttons->addWidget(cancel, 1);
    buttons->addWidget(m_confirm, 1);
    layout->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &ScheduleRenameDialog::done);
    connect(m_confirm, &QPushButton::clicked, this, [this] { confirm(); });
    // Return goes the same way as the button. The task that confirm returns is dropped here, and
    // QCoro lets the coroutine run on to its end regardless.
    connect(m_field, &QLineEdit::returnPressed, this, [this] { confirm(); });
    setTabOrder(m_field, cancel);
    setTabOrder(cancel, m_confirm);
    // Focus waits for the next turn of the event loop, as the dialog is not yet in its sheet
    // during construction. With the field as context, the call is dropped if the field is gone by
    // then.
    QTimer::singleShot(0, m_field, [field = m_field] { field->setFocus(); });
}

QSize ScheduleRenameDialog::sizeHint() const
{
    return QSize(scheduleRenameDialogDialogWidth, layout()->sizeHint().height());
}

void ScheduleRenameDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 16, 16);
    painter.fillPath(path, AppThemeColors::current().surface);
}

QCoro::Task<void> ScheduleRenameDialog::confirm()
{
    const QString name = m_field->text().trimmed();
    // Input such as "  Maths " is sent as "Maths", and blanks alone count as empty. The
    // m_submitting test is needed besides disabling the button, because Return in the field still
    // gets here.
    if (name.isEmpty() || !m_submit || m_submitting)
        co_return;
    // The dialog can be closed and destroyed while the callback is awaited; no member may be
    // touched afterwards until this pointer has been checked.
    QPointer<ScheduleRenameDialog> self(this);
    m_submitting = true;
    m_confirm->setEnabled(false);
    // The copy lives in the coroutine's frame, so the callable and its captures last until its
    // task ends, even if the dialog and m_submit go first.
    const Submit submit = m_submit;
    const bool accepted = co_await submit(name);
    if (!self)
        co_return;
    // Reached for both answers, so after a refusal the user can correct the text and confirm
    // again.
    m_submitting = false;
    m_confirm->setEnabled(true);
    if (accepted)
        Q_EMIT done();
}

// Completes on any way of closing and ignores the sheet's result, since the name has already gone
// through submit.
QCoro::Task<void> ScheduleRenameDialog::run(QWidget *context, QString currentName, Submit submit)
{
    auto *dialog = new ScheduleRenameDialog(currentName, std::move(submit));
    auto *sheet = new ModalSheet(context, dialog);
    connect(dialog, &ScheduleRenameDialog::done, sheet, &ModalSheet::dismiss);
    co_await sheet->result();
}
#include "moc_schedule_rename_dialog.cpp"
