/*
 * Collects a code through an invisible line edit laid over a row of cells. Each change of its text
 * reaches handleChanged, which reduces it to digits before storing it, emitting the signals and
 * passing it to the row. The current cell follows from the length of the stored code.
 */
#include "ui/widgets/verify_code_input.h"

#include "ui/widgets/custom_cursor_widget.h"

#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QTimer>

VerifyCodeInput::VerifyCodeInput(QWidget *parent)
    : QWidget(parent)
    , m_row(new InputRowWidget(this))
    , m_field(new QLineEdit(this))
{
    setObjectName(QStringLiteral("verifyCodeInput"));
    setMinimumHeight(cellHeight);
    m_field->setObjectName(QStringLiteral("verifyCodeField"));
    m_field->setFrame(false);
    m_field->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText);
    m_field->setProperty("role", QStringLiteral("bare"));
    // Fully see-through, caret included; it still takes the keyboard, selection and paste.
    auto *invisible = new QGraphicsOpacityEffect(m_field);
    invisible->setOpacity(0.0);
    m_field->setGraphicsEffect(invisible);
    m_field->setText(QString());
    connect(m_field, &QLineEdit::textChanged, this, &VerifyCodeInput::handleChanged);
}

// With a full code currentCell is -1, so the cell is checked before its cursor is asked.
bool VerifyCodeInput::isCursorVisible() const
{
    const SingleCellWidget *cell = m_row->cell(currentCell());
    return cell && cell->cursor() && !cell->cursor()->isBlinkedOff();
}

void VerifyCodeInput::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Ready to type as soon as the page is drawn.
    QTimer::singleShot(0, m_field, [field = m_field] { field->setFocus(); });
}

void VerifyCodeInput::focusCode()
{
    m_field->setFocus(Qt::OtherFocusReason);
    // Puts the caret after the last digit with nothing selected, so Backspace removes just that
    // digit.
    m_field->end(false);
}

void VerifyCodeInput::handleChanged(const QString &text)
{
    // Digits first, then the cut, so a pasted "12-34-56" gives 123456.
    QString digits;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    digits.truncate(codeLength);
    if (digits != text) {
        // The nested call does all the storing and signalling; without the return, the outer one
        // would go on with the uncleaned text's turn and signal twice.
        m_field->setText(digits); // comes back here with the clean text
        return;
    }
    m_code = digits;
    Q_EMIT changed(m_code);
    if (m_code.size() < codeLength) {
        m_completions = 0;
    } else {
        m_field->clearFocus();
        // A seventh digit is cut and arrives here as a full code again; the count keeps completed
        // from being emitted a second time.
        if (m_completions++ == 0)
            Q_EMIT completed(m_code);
    }
    // Reads the member, not the local digits: if a slot has changed the field meanwhile, the row
    // still gets the newest code.
    m_row->setCode(m_code);
}

void VerifyCodeInput::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_row->setGeometry(rect());
    m_field->setGeometry(rect());
}
#include "moc_verify_code_input.cpp"
