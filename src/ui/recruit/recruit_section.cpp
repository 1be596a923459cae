/*
 * Draws a themed rounded card behind a title and a widget supplied by the caller: the constructor
 * stacks the two in a layout, and paintEvent paints the background under them.
 */
#include "ui/recruit/recruit_section.h"

#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr int recruitSectionInset = 16;
constexpr int recruitSectionGap = 14;
constexpr qreal recruitSectionRadius = 12;
} // namespace

// Adding the title and the content to the layout makes this widget their parent, so they are
// deleted with it.
RecruitSection::RecruitSection(const QString &title, QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_title(new QLabel(title))
    , m_content(content)
{
    setObjectName(QStringLiteral("recruitSection"));
    m_title->setObjectName(QStringLiteral("recruitSectionTitle"));
    // Keeps markup characters in a title from being read as rich text.
    m_title->setTextFormat(Qt::PlainText);
    AppTypography::setRole(m_title, TextRole::bodyBold, TextTone::primary);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(recruitSectionInset, recruitSectionInset, recruitSectionInset, recruitSectionInset);
    layout->setSpacing(recruitSectionGap);
    layout->addWidget(m_title);
    layout->addWidget(content);
}

void RecruitSection::paintEvent(QPaintEvent *)
{
    // In the look of its palette: the current one unless a capture sets another.
    const AppThemeColors &c = AppThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset keeps the 1 px border inside the widget: at width 100 the path runs
    // from 0.5 to 99.5 and the stroke covers 0 to 100.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), recruitSectionRadius, recruitSectionRadius);
    painter.fillPath(shape, c.surface);
    painter.setPen(QPen(c.border, 1));
    painter.drawPath(shape);
}
#include "moc_recruit_section.cpp"
