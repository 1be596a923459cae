/*
 * Draws a vertical strip of letters and turns a left press, or a drag along it, into picks. The
 * height is split into equal places, one for each entry of letters(), and painting, pickAt() and
 * centreOf() share that division, so they must change together. A press sets m_pressed, moves pick
 * while it is set, and the release clears it.
 */
#include "ui/member/member_index_bar.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"

#include <algorithm>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int memberIndexBarWidth = 24;
} // namespace

MemberIndexBar::MemberIndexBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("memberIndexBar"));
    setFixedWidth(memberIndexBarWidth);
    setCursor(Qt::PointingHandCursor);
}

const QStringList &MemberIndexBar::letters()
{
    static const QStringList all = [] {
        QStringList list{QStringLiteral("★")};
        for (char c = 'A'; c <= 'Z'; ++c)
            list << QString(QLatin1Char(c));
        list << QStringLiteral("#");
        return list;
    }();
    return all;
}

QSize MemberIndexBar::sizeHint() const
{
    // 28 entries at 16 px make 448 px.
    return {memberIndexBarWidth, int(letters().size()) * 16};
}

QPoint MemberIndexBar::centreOf(const QString &letter) const
{
    const qsizetype at = letters().indexOf(letter);
    const double step = double(height()) / double(letters().size());
    // The half step leads to the middle of the place: at a height of 448 the step is 16, so "A" at
    // index 1 gives 24.
    return {width() / 2, int(step * (double(at) + 0.5))};
}

void MemberIndexBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppThemeColors &colors = AppThemeColors::current();
    if (m_pressed) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.surface2);
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 0, -2, 0), 10, 10);
    }
    painter.setFont(AppTypography::font(TextRole::tiny));
    const double step = double(height()) / double(letters().size());
    for (qsizetype i = 0; i < letters().size(); ++i) {
        const QString &letter = letters()[i];
        painter.setPen(m_pressed && letter == m_current ? colors.primaryInk : colors.textSub);
        painter.drawText(QRectF(0, step * double(i), width(), step), Qt::AlignCenter, letter);
    }
}

void MemberIndexBar::pickAt(int y)
{
    const double step = double(height()) / double(letters().size());
    // A drag can leave the bar while the button is held, so the index is clamped: at a height of
    // 448, y = 500 gives 31 and becomes 27, "#".
    const qsizetype at = std::clamp<qsizetype>(qsizetype(double(y) / step), 0, letters().size() - 1);
    const QString &letter = letters()[at];
    if (letter == m_current && m_pressed)
        return;
    m_current = letter;
    update();
    Q_EMIT letterPicked(letter);
}

void MemberIndexBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    // m_pressed is already true here, so without the clearing a second press on the same letter
    // would count as a repeat in pickAt() and emit nothing.
    m_current.clear();
    pickAt(event->position().toPoint().y());
}

void MemberIndexBar::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed)
        pickAt(event->position().toPoint().y());
}

void MemberIndexBar::mouseReleaseEvent(QMouseEvent *)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    update();
    Q_EMIT released();
}
#include "moc_member_index_bar.cpp"
