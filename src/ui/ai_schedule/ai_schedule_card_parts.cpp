/*
 * Holds the building blocks the assistant's cards share: text helpers, labelled rows, message
 * boxes, and two kinds of button. The free functions build a widget under the given parent, name
 * it and return it; the caller places it in a layout and connects its signals. AiBusyButton keeps
 * its ring, icon and colours in step by sending each change through restyle(), which ends in
 * placeRing(). AiCandidateChip paints itself and uses one shortened label for its size, its
 * tooltip test and its drawing.
 */
#include "ui/ai_schedule/ai_schedule_card_parts.h"

#include "core/l10n/app_localizations.h"
#include "core/util/icu_date_format.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/focus_ring.h"
#include "ui/widgets/spinner.h"
#include "ui/widgets/wrapped_text_label.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace {
// Fixed so that the values of rows stacked in a card start at the same x.
constexpr int aiInfoLabelWidth = 64;
constexpr int aiChipHeight = 30;
constexpr int aiChipPadding = 12;
constexpr int aiChipIconSize = 14;
constexpr int aiChipMaxLabelWidth = 220;
constexpr int aiBusyRingSize = 16;

// The source pill: the primary ink on its soft tint, drawn under the text so it follows the
// theme in force.
class AiSourceBadgeLabel : public QLabel {
public:
    AiSourceBadgeLabel(const QString &text, QWidget *parent)
        : QLabel(text, parent)
    {
        setTextFormat(Qt::PlainText);
        setContentsMargins(6, 1, 6, 1);
        AppTypography::setRole(this, TextRole::nanoBold, TextTone::accentInk);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            // A label in a card has a clear background, which tells no theme: ask for the one in force.
            painter.setBrush(AppThemeColors::current().primarySoft);
            // A pill while the label is low, with the radius capped at 8: a height of 14 gives 7,
            // a height of 20 gives 8 and not 10.
            const qreal radius = qMin(height() / 2.0, 8.0);
            painter.drawRoundedRect(QRectF(rect()), radius, radius);
        }
        QLabel::paintEvent(event);
    }
};

// A box filled with its colour at a tenth of its strength.
class AiMessageBox : public QWidget {
public:
    AiMessageBox(AiScheduleCardParts::MessageTone tone, QWidget *parent)
        : QWidget(parent)
        , m_tone(tone)
    {
    }

    // Used for the fill and, in messageGroup(), for the glyph, so the two share one hue.
    QColor colour() const
    {
        const AppThemeColors &c = AppThemeColors::of(this);
        return m_tone == AiScheduleCardParts::MessageTone::danger ? c.danger : c.warn;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor fill = colour();
        fill.setAlphaF(0.1f);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }

private:
    AiScheduleCardParts::MessageTone m_tone;
};
} // namespace

namespace AiScheduleCardParts {

// An absent time and an invalid one both give a dash. Unlike the candidate rows, the text includes
// the year, as in "May 5, 2030 14:00" in English.
QString startText(const std::optional<QDateTime> &time)
{
    if (!time || !time->isValid())
        return QStringLiteral("-");
    const QString locale = L()->localeName();
    return IcuDateFormat::formatSkeleton(*time, QStringLiteral("yMMMd"), locale) + u' '
           + IcuDateFormat::formatSkeleton(*time, QStringLiteral("Hm"), locale);
}

// Plain format shows markup in the text as typed; with its automatic detection a QLabel could
// render it as rich text.
QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new WrappedTextLabel(280, parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

// The match is exact and case-sensitive, and every value other than these two gets the system
// label.
QString sourceText(const QString &source)
{
    const auto t = L();
    if (source == QLatin1String("USER"))
        return t->aiSourceUser();
    if (source == QLatin1String("HISTORY"))
        return t->aiSourceHistory();
    return t->aiSourceSystem();
}

// The row's own name tells rows apart, while the label, value and badge inside carry the same
// names in each row, so look up the row first. No badge is made when source is absent.
QWidget *infoRow(const QString &name, const QString &label, const QString &value,
                 const std::optional<QString> &source, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(name);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);

    auto *labelText = new QLabel(label, row);
    labelText->setObjectName(QStringLiteral("aiInfoLabel"));
    labelText->setTextFormat(Qt::PlainText);
    labelText->setFixedWidth(aiInfoLabelWidth);
    // On the value's first line, whose text is a pixel larger.
    labelText->setContentsMargins(0, 1, 0, 0);
    AppTypography::setRole(labelText, TextRole::small, TextTone::mute);
    line->addWidget(labelText, 0, Qt::AlignTop);

    // A value of blanks is replaced by a dash; otherwise the text is passed on untrimmed.
    QLabel *valueText = plainLabel(value.trimmed().isEmpty() ? QStringLiteral("-") : value, row);
    valueText->setObjectName(QStringLiteral("aiInfoValue"));
    AppTypography::setRole(valueText, TextRole::caption, TextTone::primary);
    line->addWidget(valueText, 1);

    if (source) {
        auto *badge = new AiSourceBadgeLabel(sourceText(*source), row);
        badge->setObjectName(QStringLiteral("aiSourceBadge"));
        line->addWidget(badge, 0, Qt::AlignTop);
    }
    return row;
}

// The tone picks the glyph, the box colour and the title's text tone together. An empty list
// leaves a box with only its title.
QWidget *messageGroup(const QString &name, const QString &title, const QStringList &lines,
                      MessageTone tone, QWidget *parent)
{
    auto *box = new AiMessageBox(tone, parent);
    box->setObjectName(name);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);

    auto *head = new QHBoxLayout;
    head->setSpacing(6);
    const bool danger = tone == MessageTone::danger;
    head->addWidget(new AiScheduleGlyph::View(danger ? AiScheduleGlyph::Shape::errorCircle
                                                     : AiScheduleGlyph::Shape::warning,
                                              box->colour(), 16, box));
    auto *titleText = new QLabel(title, box);
    titleText->setObjectName(QStringLiteral("aiMessageTitle"));
    AppTypography::setRole(titleText, TextRole::smallBold, danger ? TextTone::danger : TextTone::warn);
    head->addWidget(titleText, 1);
    column->addLayout(head);

    for (const QString &text : lines) {
        QLabel *line = plainLabel(QStringLiteral("• ") + text, box);
        line->setObjectName(QStringLiteral("aiMessageLine"));
        AppTypography::setRole(line, TextRole::small, TextTone::sub);
        column->addWidget(line);
    }
    return box;
}

QPushButton *textButton(AiScheduleGlyph::Shape shape, const QString &text, const QString &name,
                        QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    AppTheme::setLook(button, Look::textButton);
    AppTypography::setRole(button, TextRole::captionStrong);
    button->setIcon(AiScheduleGlyph::icon(shape, AppThemeColors::current().primaryInk, 16));
    button->setIconSize(QSize(16, 16));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace AiScheduleCardParts

// The ring is a child placed by hand and not through a layout, so placeRing() must run whenever
// the size, font or content position may change. It lets mouse events through, so a click on it
// still reaches the button. The icon size equals the ring's, which lets an empty icon reserve
// exactly the ring's room.
AiBusyButton::AiBusyButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
    , m_ring(new Spinner(aiBusyRingSize, 2, this))
{
    AppTheme::setLook(this, Look::primaryButton);
    AppTypography::setRole(this, TextRole::bodyStrong);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(44);
    setIconSize(QSize(aiBusyRingSize, aiBusyRingSize));
    m_ring->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_ring->hide();
    restyle();
}

void AiBusyButton::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    // A style sheet rule that tests the "busy" property is not evaluated again by itself, hence
    // the unpolish and polish. Before the first polish this is not needed, as that will read the
    // property anyway.
    setProperty("busy", busy);
    if (testAttribute(Qt::WA_WState_Polished)) {
        style()->unpolish(this);
        style()->polish(this);
    }
    restyle();
}

void AiBusyButton::setGlyph(std::optional<AiScheduleGlyph::Shape> shape)
{
    m_glyph = shape;
    restyle();
}

// Chooses among three icons: a transparent one when busy with a text, the glyph when idle with one
// set, otherwise none. A busy button without text needs no reserved room because its ring sits
// alone in the middle. Both setters end here, so they may be called in either order.
void AiBusyButton::restyle()
{
    const QColor ink = AppTheme::onPrimary(AppTheme::isDark());
    m_ring->setColor(ink);
    if (m_busy && !text().isEmpty()) {
        // An empty icon keeps the room before the text where the ring turns.
        QPixmap room(aiBusyRingSize, aiBusyRingSize);
        room.fill(Qt::transparent);
        setIcon(QIcon(room));
    } else if (!m_busy && m_glyph) {
        QIcon icon = AiScheduleGlyph::icon(*m_glyph, ink, aiBusyRingSize);
        // The disabled look keeps the grey of the disabled text.
        for (const qreal ratio : {1.0, 2.0})
            icon.addPixmap(LineGlyph::pixmap(AiScheduleGlyph::painter(*m_glyph),
                                             AppTheme::disabledText(AppTheme::isDark()),
                                             aiBusyRingSize, ratio),
                           QIcon::Disabled);
        setIcon(icon);
    } else {
        setIcon(QIcon());
    }
    m_ring->setVisible(m_busy);
    placeRing();
}

// Centres ring, a gap of 8 and text as one group, or the ring alone when there is no text. In a
// button 200 wide with a text of 76, the group is 16 + 8 + 76 = 100 and the ring starts at x = 50;
// at a height of 44 its y is 14.
void AiBusyButton::placeRing()
{
    int x = (width() - aiBusyRingSize) / 2;
    if (!text().isEmpty()) {
        const int group = aiBusyRingSize + 8 + fontMetrics().horizontalAdvance(text());
        x = (width() - group) / 2;
    }
    m_ring->move(x, (height() - aiBusyRingSize) / 2);
}

void AiBusyButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    placeRing();
}

void AiBusyButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    // A new font or style can change the text's width and so the ring's place, while a new palette
    // calls for new colours, which restyle() fetches.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        placeRing();
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

AiCandidateChip::AiCandidateChip(const QString &label, bool withIcon, QWidget *parent)
    : HoverButton(parent)
    , m_withIcon(withIcon)
{
    // The full label stays in text() and in the accessible name; only the drawing is shortened.
    // The font must be set before elidedLabel() is asked, because the cut depends on its metrics.
    setText(label);
    setAccessibleName(label);
    setFocusPolicy(Qt::StrongFocus);
    setFont(AppTypography::font(TextRole::label, font()));
    if (elidedLabel() != label)
        setToolTip(label);
}

QString AiCandidateChip::elidedLabel() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, aiChipMaxLabelWidth);
}

QSize AiCandidateChip::sizeHint() const
{
    // A label 60 wide with the icon gives 24 + 18 + 60 + 1 = 103, and without it 85. The extra
    // pixel gives the drawn text a little slack against rounding.
    const int icon = m_withIcon ? aiChipIconSize + 4 : 0;
    return {2 * aiChipPadding + icon + fontMetrics().horizontalAdvance(elidedLabel()) + 1,
            aiChipHeight};
}

void AiCandidateChip::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::of(this);
    const bool dark = c == AppThemeColors::dark();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    QColor fill = enabled ? c.primarySoft : c.surface2;
    // In QColor::darker() a factor below 100 lightens: 80 raises the value by a quarter for the
    // dark theme, while 108 darkens the light theme's tint slightly. A disabled chip does not
    // react.
    if (enabled && (underMouse() || isDown()))
        fill = c.primarySoft.darker(dark ? 80 : 108);
    p.setPen(FocusRing::shown(this) ? QPen(AppTheme::focusRing(dark), 2) : QPen(c.border, 1));
    p.setBrush(fill);
    // The inset of 1 keeps the focus ring's pen, 2 wide, inside the widget. A chip 30 high leaves
    // a pill of 28 with a radius of 14.
    const QRectF pill = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);

    const QColor ink = enabled ? c.primaryInk : AppTheme::disabledText(dark);
    // Follows the sums of sizeHint(): padding 12, icon 14 and gap 4 put the text at 30, or at 12
    // without an icon. Change both places together or the label no longer fits.
    int x = aiChipPadding;
    if (m_withIcon) {
        const QRectF square(x, (height() - aiChipIconSize) / 2.0, aiChipIconSize, aiChipIconSize);
        AiScheduleGlyph::painter(AiScheduleGlyph::Shape::person)(p, square, ink);
        x += aiChipIconSize + 4;
    }
    p.setPen(ink);
    p.setFont(font());
    p.drawText(QRect(x, 0, width() - x - aiChipPadding + 1, height()),
               Qt::AlignVCenter | Qt::AlignLeft, elidedLabel());
}
#include "moc_ai_schedule_card_parts.cpp"
