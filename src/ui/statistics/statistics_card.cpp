/*
 * Draws the statistics card's surface and gives subclasses the pieces to fill it: a header row,
 * themed labels and rows of equal widgets. The pieces go into the one vertical body layout in the
 * order they are added, so the call order is the order on screen. Colours are looked up at each
 * paint, while the icon badge keeps the accent it was made with.
 */
#include "ui/statistics/statistics_card.h"

#include "ui/theme/app_theme_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int statisticsCardRadius = 16;
constexpr int statisticsCardBadge = 32;

// The card's icon on its circle; clicks pass through.
class StatisticsIconBadge : public QWidget {
public:
    StatisticsIconBadge(StatisticsGlyphs::Shape shape, const StatisticsAccent &accent, QWidget *parent)
        : QWidget(parent)
        , m_paint(StatisticsGlyphs::painter(shape))
        , m_accent(accent)
    {
        setFixedSize(statisticsCardBadge, statisticsCardBadge);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_accent.circle);
        p.drawEllipse(QRectF(rect()));
        // The inset of 7 on each side leaves the glyph a square of 32 - 14 = 18 in the middle of
        // the circle.
        m_paint(p, QRectF(rect()).adjusted(7, 7, -7, -7), m_accent.ink);
    }

private:
    LineGlyph::Painter m_paint;
    StatisticsAccent m_accent;
};
} // namespace

StatisticsCard::StatisticsCard(const QString &name, QWidget *parent)
    : QWidget(parent)
    , m_body(new QVBoxLayout(this))
{
    // Set before any header is added, since addHeader() builds its label names from it: a card
    // named "x" gets "xTitle" and "xSubtitle".
    setObjectName(name);
    m_body->setContentsMargins(16, 16, 16, 16);
    m_body->setSpacing(12);
}

bool StatisticsCard::isDark() const
{
    // Compares addresses, not colours, so it relies on of() returning the very object that dark()
    // returns; an equal copy would count as light.
    return &AppThemeColors::of(this) == &AppThemeColors::dark();
}

QHBoxLayout *StatisticsCard::addHeader(StatisticsGlyphs::Shape icon, const StatisticsAccent &accent,
                                       const QString &title, const QString &subtitle, QWidget *right)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    // Aligned to the top, so the icon stays beside the first line when the title wraps.
    row->addWidget(new StatisticsIconBadge(icon, accent, this), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *heading = label(objectName() + QStringLiteral("Title"), title, TextRole::bodyBold, TextTone::primary);
    heading->setWordWrap(true);
    texts->addWidget(heading);
    if (!subtitle.isEmpty()) {
        QLabel *sub = label(objectName() + QStringLiteral("Subtitle"), subtitle, TextRole::small, TextTone::mute);
        sub->setWordWrap(true);
        texts->addWidget(sub);
    }
    // The texts take the spare width, which pushes the right widget to the end of the row.
    row->addLayout(texts, 1);
    if (right)
        row->addWidget(right, 0, Qt::AlignTop);
    m_body->addLayout(row);
    return row;
}

QLabel *StatisticsCard::label(const QString &name, const QString &text, TextRole role, TextTone tone)
{
    auto *shown = new QLabel(text, this);
    shown->setObjectName(name);
    // Keeps QLabel from reading markup in the text, which is shown as typed.
    shown->setTextFormat(Qt::PlainText);
    AppTypography::setRole(shown, role, tone);
    return shown;
}

QHBoxLayout *StatisticsCard::addEqualRow(const QList<QWidget *> &widgets)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    // Equal stretch shares the width evenly, as long as no widget's minimum width is larger than
    // its share.
    for (QWidget *widget : widgets)
        row->addWidget(widget, 1);
    m_body->addLayout(row);
    return row;
}

void StatisticsCard::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A soft shadow under the card, then the surface with its hairline.
    QColor shadow = c.shadow;
    // Halves the theme's own shadow alpha: 0.2 becomes 0.1.
    shadow.setAlphaF(shadow.alphaF() * 0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    // The shadow reaches the bottom edge while the card stops short of it. At a height of 100 the
    // card's border ends at 98, so 2 pixels of shadow show below.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 3, -1, 0), statisticsCardRadius, statisticsCardRadius);
    p.setPen(QPen(c.border, 1));
    p.setBrush(c.surface);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -2.5), statisticsCardRadius, statisticsCardRadius);
}
