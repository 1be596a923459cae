/*
 * Shows a short notice over the lower edge of its parent and hides it again by timer. It sits
 * outside the parent's layout, so place() computes its geometry from the parent's size, both when
 * a message is shown and, through an event filter, when the parent is resized. One widget is
 * reused: a new message replaces the one on show.
 */
#include "ui/debug/debug_snack_bar.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int debugSnackBarMargin = 16;
}

DebugSnackBar::DebugSnackBar(QWidget *parent)
    : QWidget(parent)
    , m_title(new QLabel(this))
    , m_message(new QLabel(this))
{
    setObjectName(QStringLiteral("debugSnackBar"));
    setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(2);
    m_title->setObjectName(QStringLiteral("debugSnackTitle"));
    AppTypography::setRole(m_title, TextRole::labelStrong);
    m_message->setObjectName(QStringLiteral("debugSnackMessage"));
    m_message->setWordWrap(true);
    layout->addWidget(m_title);
    layout->addWidget(m_message);
    m_timer.setSingleShot(true);
    m_timer.setInterval(durationMs);
    connect(&m_timer, &QTimer::timeout, this, &QWidget::hide);
    // Resizes of the parent reach this widget through the filter. The parent must not be null.
    parent->installEventFilter(this);
    hide();
}

void DebugSnackBar::showMessage(const QString &title, const QString &message)
{
    // An inverted card, as snack bars are, in the theme's own colours.
    AppTheme::setLook(this, Look::inkedCard);
    m_title->setText(title);
    m_message->setText(message);
    place();
    show();
    raise();
    // Starting a running timer begins it anew, so a second message after 1.5 seconds still gets
    // its full two seconds.
    m_timer.start();
}

QString DebugSnackBar::title() const
{
    // The labels keep their last text after hiding, so visibility decides whether there is a
    // message.
    return isVisible() ? m_title->text() : QString();
}

QString DebugSnackBar::message() const
{
    return isVisible() ? m_message->text() : QString();
}

bool DebugSnackBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QWidget::eventFilter(watched, event);
}

void DebugSnackBar::place()
{
    const QWidget *host = parentWidget();
    const int width = host->width() - 2 * debugSnackBarMargin;
    // heightForWidth() is -1 when the height does not depend on the width; the size hint then
    // serves. In a 400 by 600 parent, a bar 50 high is 368 wide and starts at y 534.
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry(debugSnackBarMargin, host->height() - height - debugSnackBarMargin, width, height);
}
#include "moc_debug_snack_bar.cpp"
