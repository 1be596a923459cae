/*
 * Builds a row of three equally wide chips and shows which scope is chosen. A click only emits
 * scopeChosen; the highlight moves when the owner calls setScope(), which passes the choice to
 * each chip. A chip keeps its target state apart from its fade progress, and painting blends the
 * colours, border and check mark by that progress alone.
 */
#include "ui/lesson/update_lesson/lesson_scope_chips.h"

#include "core/l10n/app_localizations.h"
#include "core/util/date_time_util.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/line_glyph.h"
#include "ui/widgets/tap_area.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

// One chip: a bold title over a small subtitle; the chosen one is drawn in the primary colour
// with a check mark, fading in over 150 ms.
class ScopeChip : public TapArea {
public:
    // The accessible name and tooltip carry both texts in full, since painting may cut them short
    // with an ellipsis.
    ScopeChip(Scope scope, QString title, QString subtitle, QWidget *parent)
        : TapArea(parent)
        , m_scope(scope)
        , m_title(std::move(title))
        , m_subtitle(std::move(subtitle))
        , m_fade(new QVariantAnimation(this))
    {
        setObjectName(QStringLiteral("lessonScopeChip%1").arg(scopeNumber(scope)));
        setAccessibleName(m_title + QLatin1Char(' ') + m_subtitle);
        setToolTip(m_title + QLatin1Char(' ') + m_subtitle);
        setFixedHeight(60);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_fade->setDuration(150);
        connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_progress = value.toDouble();
            update();
        });
    }
    Scope scope() const { return m_scope; }
    bool isChosen() const { return m_chosen; }
    // Without animation the progress jumps to its end value, even when the state is unchanged, and
    // a running fade is stopped first so that it cannot overwrite it. With animation, an unchanged
    // state is left alone so that its fade is not restarted.
    void setChosen(bool chosen, bool animated)
    {
        if (chosen == m_chosen && animated)
            return;
        m_chosen = chosen;
        m_fade->stop();
        if (!animated) {
            m_progress = chosen ? 1 : 0;
            update();
            return;
        }
        // Fades from what is on screen: a chip deselected at progress 0.4 goes from 0.4 to 0, not
        // from 1.
        m_fade->setStartValue(m_progress);
        m_fade->setEndValue(chosen ? 1.0 : 0.0);
        m_fade->start();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppThemeColors &c = AppThemeColors::of(this);
        const double t = m_progress;
        // Blends each channel, alpha included, in a straight line: t = 0 gives the first colour, t
        // = 1 the second.
        auto mix = [t](const QColor &from, const QColor &to) {
            return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
                                    from.greenF() + (to.greenF() - from.greenF()) * t,
                                    from.blueF() + (to.blueF() - from.blueF()) * t,
                                    from.alphaF() + (to.alphaF() - from.alphaF()) * t);
        };
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal border = 1 + 0.5 * t;
        // The pen is centred on the outline, so the box moves in by half its width, 0.5 to 0.75
        // pixels, to keep the whole stroke inside the widget.
        const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
        p.setPen(QPen(mix(c.border, c.primary), border));
        p.setBrush(mix(c.surface, c.primarySoft));
        p.drawRoundedRect(box, 12, 12);
        paintInteraction(p, box, 12, c.textPrimary);

        const QFont titleFont = AppTypography::font(TextRole::labelStrong, font());
        const QFont subFont = AppTypography::font(TextRole::small, font());
        const QFontMetrics titleMetrics(titleFont);
        const QFontMetrics subMetrics(subFont);
        // Leaves 12 pixels free on the left and on the right.
        const int textWidth = width() - 24;
        const int block = titleMetrics.height() + 2 + subMetrics.height();
        // Centres the two lines, with the 2 pixels between them, as one block in the chip's
        // height.
        const int top = (height() - block) / 2;
        p.setFont(titleFont);
        p.setPen(mix(c.textPrimary, c.primaryInk));
        p.drawText(QRect(12, top, textWidth, titleMetrics.height()), Qt::AlignCenter,
                   titleMetrics.elidedText(m_title, Qt::ElideRight, textWidth));
        p.setFont(subFont);
        p.setPen(mix(c.textSub, c.primaryInk));
        p.drawText(QRect(12, top + titleMetrics.height() + 2, textWidth, subMetrics.height()), Qt::AlignCenter,
                   subMetrics.elidedText(m_subtitle, Qt::ElideRight, textWidth));
        // The mark's alpha follows the same progress, so it appears and goes together with the
        // colours.
        if (t > 0) {
            QColor mark = c.primary;
            mark.setAlphaF(t);
            // The 15-pixel disc ends 5 pixels from the right edge and starts 5 from the top; the
            // inset of 3.5 leaves an 8-pixel square for the tick.
            const QRectF dot(width() - 20, 5, 15, 15);
            p.setPen(Qt::NoPen);
            p.setBrush(mark);
            p.drawEllipse(dot);
            QColor tick = AppTheme::onPrimary(AppTheme::isDark());
            tick.setAlphaF(t);
            LineGlyph::paint(p, LineGlyph::Shape::check, dot.adjusted(3.5, 3.5, -3.5, -3.5), tick, 1.8);
        }
    }

private:
    Scope m_scope;
    QString m_title;
    QString m_subtitle;
    QVariantAnimation *m_fade;
    bool m_chosen = false;
    // From 0, not chosen, to 1, chosen. During a fade it lies between them while m_chosen already
    // holds the target.
    double m_progress = 0;
};

LessonScopeChips::LessonScopeChips(const QDateTime &occurrence, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("lessonScopeChips"));
    const auto t = L();
    const QString day = DateTimeUtil::formatLessonMonthDay(occurrence);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const struct {
        Scope scope;
        QString title;
        QString subtitle;
    } chips[] = {
        {Scope::current, t->recurrenceScopeSingle(), day},
        {Scope::current_after, t->recurrenceScopeAfter(), t->lessonDateFromLabel(day)},
        {Scope::series, t->lessonAllLabel(), t->lessonAllRepeatSubtitle()},
    };
    for (const auto &entry : chips) {
        auto *chip = new ScopeChip(entry.scope, entry.title, entry.subtitle, this);
        // Copied for the lambda, because the array that entry refers to is gone once the
        // constructor returns.
        const Scope scope = entry.scope;
        connect(chip, &TapArea::clicked, this, [this, scope] { Q_EMIT scopeChosen(scope); });
        row->addWidget(chip, 1);
        m_chips << chip;
    }
}

// A scope without a chip, such as Scope::single, leaves no chip chosen, so the call after it draws
// its choice at once too.
void LessonScopeChips::setScope(Scope scope)
{
    // The first call draws the choice at once; later ones fade.
    const bool animated = std::any_of(m_chips.cbegin(), m_chips.cend(),
                                      [](const ScopeChip *chip) { return chip->isChosen(); });
    // animated is settled before the loop, since setChosen() changes what isChosen() answers; both
    // the old and the new chip therefore fade in the same call.
    for (ScopeChip *chip : std::as_const(m_chips))
        chip->setChosen(chip->scope() == scope, animated);
}
#include "moc_lesson_scope_chips.cpp"
