/*
 * Builds and paints a checkable row whose texts are child labels placed by a layout, while the
 * background, the round mark and the warning glyph are painted by hand. The layout's margins and
 * spacing keep free the room that paintEvent draws into, so both work from the same constants and
 * from m_style. The two check-state handlers lead to recolour(), which sets the tones of the
 * labels, whereas paintEvent reads isChecked() for itself.
 */
#include "ui/dialog/choice_row.h"

#include "ui/theme/app_theme_colors.h"
#include "ui/widgets/focus_ring.h"
#include "ui/widgets/line_glyph.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int choiceRowPadding = 14;
constexpr int markGap = 12;
constexpr int warningSize = 18;

QLabel *choiceRowTextLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // Clicks on the texts choose the row.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}
} // namespace

ChoiceRow::ChoiceRow(const QString &label, const QString &description, const Style &style,
                     QWidget *parent)
    : HoverButton(parent)
    , m_style(style)
    , m_label(choiceRowTextLabel(label, this))
    , m_description(choiceRowTextLabel(description, this))
{
    setCheckable(true);
    // Qt applies this among buttons with the same parent, so the rows of one list need a parent
    // widget of their own.
    setAutoExclusive(true);
    setText(label);
    setAccessibleName(label);
    setAccessibleDescription(description);

    m_label->setObjectName(QStringLiteral("choiceLabel"));
    m_description->setObjectName(QStringLiteral("choiceDescription"));
    m_description->setVisible(!description.isEmpty());
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(m_label);
    texts->addWidget(m_description);

    m_row = new QHBoxLayout(this);
    // The left margin makes room for the painted mark: with the default mark of 18 it is 14 + 18 +
    // 12 = 44, so the texts start 12 pixels right of the circle.
    m_row->setContentsMargins(choiceRowPadding + style.mark + markGap, 12, choiceRowPadding, 12);
    m_row->setSpacing(8);
    m_row->addLayout(texts, 1);
    if (style.warning)
        m_row->addSpacing(warningSize);
    recolour();
}

void ChoiceRow::setDescription(const QString &description)
{
    m_description->setText(description);
    m_description->setVisible(!description.isEmpty());
}

QString ChoiceRow::description() const
{
    return m_description->text();
}

void ChoiceRow::addTrailing(QWidget *widget)
{
    widget->setParent(this);
    m_row->addWidget(widget, 0, Qt::AlignVCenter);
}

// Qt calls this for setChecked() unless it comes from within nextCheckState(). An initial choice
// set in code gets its label tones this way.
void ChoiceRow::checkStateSet()
{
    QAbstractButton::checkStateSet();
    recolour();
}

// A click changes the state here without passing through checkStateSet(), so the tones need this
// second refresh. The base call must come first, because recolour() reads the new state.
void ChoiceRow::nextCheckState()
{
    QAbstractButton::nextCheckState();
    recolour();
}

void ChoiceRow::recolour()
{
    const bool accent = m_style.look == Look::tinted && isChecked();
    AppTypography::setRole(m_label, m_style.labelRole, accent ? TextTone::accent : TextTone::primary);
    AppTypography::setRole(m_description, m_style.descriptionRole,
                           m_style.look == Look::plain ? TextTone::sub : TextTone::mute);
}

void ChoiceRow::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool chosen = isChecked();
    if (m_style.look == Look::card) {
        // Focus borrows the border colour of a chosen card. The half-pixel inset below keeps the
        // one-pixel line sharp and inside the widget.
        p.setPen(QPen(chosen || FocusRing::shown(this) ? c.primary : c.border, 1));
        p.setBrush(chosen ? c.primarySoft : c.surface);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    } else if ((m_style.look == Look::tinted && chosen) || underMouse() || FocusRing::shown(this)) {
        // Inset and rounded, so the tint never covers the corners of the surrounding box.
        p.setPen(Qt::NoPen);
        p.setBrush(m_style.look == Look::tinted && chosen ? c.primarySoft : c.surface2);
        p.drawRoundedRect(QRectF(rect()).adjusted(4, 3, -4, -3), 10, 10);
    }

    // The round mark: a thick accent ring when chosen, a thin muted one otherwise.
    const qreal ring = chosen ? 5 : 1.5;
    // A pen is centred on its outline, so the ellipse shrinks by one ring width to keep the outer
    // size fixed. With a mark of 18, a ring of 5 gives an ellipse of 13 starting at 16.5, and its
    // outer edge still runs from 14 to 32.
    const QRectF mark(choiceRowPadding + ring / 2, (height() - m_style.mark) / 2.0 + ring / 2,
                      m_style.mark - ring, m_style.mark - ring);
    p.setPen(QPen(chosen ? c.primary : c.textMute, ring));
    p.setBrush(c.surface);
    p.drawEllipse(mark);

    if (m_style.warning)
        LineGlyph::paint(p, LineGlyph::Shape::warning,
                         QRectF(width() - choiceRowPadding - warningSize, (height() - warningSize) / 2.0,
                                warningSize, warningSize),
                         c.warn);
}
#include "moc_choice_row.cpp"
