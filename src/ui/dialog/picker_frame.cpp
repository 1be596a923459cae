/*
 * Draws a rounded card that holds a header row, a one-pixel divider and a body widget supplied by
 * the caller. The constructor wires the two header buttons to the cancelled and confirmed signals;
 * the frame neither closes itself nor knows what the body has chosen. Whoever builds it connects
 * those signals to the sheet and collects the value.
 */
#include "ui/dialog/picker_frame.h"

#include "core/l10n/app_localizations.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int cornerRadius = 16;
constexpr int pickerFrameHeaderHeight = 48;
} // namespace

// The body joins the frame's layout, which makes the frame its parent, so callers can pass a body
// that has none. The buttons are created in the initialiser list because the header row below
// places them on both sides of the title.
PickerFrame::PickerFrame(const QString &title, QWidget *body, int width, QWidget *parent)
    : QWidget(parent)
    , m_cancel(new QPushButton(L()->actionCancel(), this))
    , m_done(new QPushButton(L()->commonDone(), this))
    , m_width(width)
{
    setObjectName(QStringLiteral("pickerFrame"));
    m_cancel->setObjectName(QStringLiteral("pickerCancel"));
    AppTheme::setLook(m_cancel, Look::subtleTextButton);
    AppTypography::setRole(m_cancel, TextRole::body);
    m_done->setObjectName(QStringLiteral("pickerDone"));
    AppTheme::setLook(m_done, Look::strongTextButton);
    AppTypography::setRole(m_done, TextRole::bodyStrong);
    m_done->setDefault(true);

    auto *titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("pickerTitle"));
    // Plain text keeps a title containing markup characters from being read as HTML.
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setAlignment(Qt::AlignCenter);
    AppTypography::setRole(titleLabel, TextRole::sheetTitle);

    auto *header = new QHBoxLayout;
    // Room for the buttons' focus rings inside the card's edge.
    header->setContentsMargins(8, 0, 8, 0);
    header->addWidget(m_cancel);
    header->addWidget(titleLabel, 1);
    header->addWidget(m_done);

    auto *headerBox = new QWidget(this);
    headerBox->setFixedHeight(pickerFrameHeaderHeight);
    headerBox->setLayout(header);

    auto *divider = new QFrame(this);
    AppTheme::setLook(divider, Look::divider);
    divider->setFixedHeight(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 8);
    layout->setSpacing(0);
    layout->addWidget(headerBox);
    layout->addWidget(divider);
    layout->addWidget(body, 1);

    connect(m_cancel, &QPushButton::clicked, this, &PickerFrame::cancelled);
    connect(m_done, &QPushButton::clicked, this, &PickerFrame::confirmed);
}

QSize PickerFrame::sizeHint() const
{
    // The width is the caller's fixed figure, while the height follows the layout: 6 + 48 + 1 + 8
    // = 63 pixels plus the body's own.
    return QSize(m_width, QWidget::sizeHint().height());
}

void PickerFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Only the rounded shape is filled, so the corners outside it are left unpainted by the frame.
    path.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(path, AppThemeColors::current().surface);
}
#include "moc_picker_frame.cpp"
