#include "ui/widgets/verify_code_input.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"

#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>

VerifyCodeInput::VerifyCodeInput(QWidget *parent)
    : QWidget(parent)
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

    m_blink.setInterval(blinkMs);
    connect(&m_blink, &QTimer::timeout, this, [this] {
        m_cursorHidden = !m_cursorHidden;
        update();
    });
    m_blink.start();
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
        m_field->setText(digits); // comes back here with the clean text
        return;
    }
    const bool cellMoved = digits.size() != m_code.size();
    m_code = digits;
    Q_EMIT changed(m_code);
    if (m_code.size() < codeLength) {
        m_completions = 0;
    } else {
        m_field->clearFocus();
        if (m_completions++ == 0)
            Q_EMIT completed(m_code);
    }
    if (cellMoved) {
        // A fresh cursor starts visible.
        m_cursorHidden = false;
        m_blink.start();
    }
    if (currentCell() < 0)
        m_blink.stop();
    update();
}

QRect VerifyCodeInput::cellRect(int index) const
{
    const int gap = (width() - codeLength * cellWidth) / (codeLength - 1);
    return QRect(index * (cellWidth + std::max(0, gap)), 0, cellWidth, cellHeight);
}

void VerifyCodeInput::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_field->setGeometry(rect());
}

void VerifyCodeInput::paintEvent(QPaintEvent *)
{
    const AppThemeColors &colors = AppThemeColors::of(this);
    QPainter painter(this);
    painter.setFont(AppTypography::font(TextRole::codeDigit, font()));
    for (int index = 0; index < codeLength; ++index) {
        const QRect cell = cellRect(index);
        const bool current = index == currentCell();
        painter.setPen(colors.textPrimary);
        if (index < m_code.size())
            painter.drawText(cell, Qt::AlignCenter, m_code.mid(index, 1));
        painter.fillRect(QRect(cell.left(), cell.bottom() - 1, cell.width(), 2),
                         current ? colors.primary : colors.border);
        if (current && !m_cursorHidden)
            painter.fillRect(QRect(cell.center().x() - 1, cell.center().y() - 12, 2, 25),
                             AppTheme::standardBlue());
    }
}
