/*
 * Draws one lesson tag as a small fixed-size badge, either as a glyph or as its display character.
 * showsGlyph makes that choice for the size, the text and the painting alike, so the three cannot
 * disagree. The tag is copied and the size fixed in the constructor, so another tag needs another
 * badge.
 */
#include "ui/lesson/lesson_detail/lesson_tag_badge.h"

#include "core/util/lesson_tag_utils.h"
#include "ui/widgets/lesson_tag_glyph.h"

#include <QPainter>

namespace {
constexpr int glyphSize = 14;
constexpr int lessonTagBadgeSidePadding = 6;
} // namespace

LessonTagBadge::LessonTagBadge(const LessonTag &tag, QWidget *parent)
    : QWidget(parent)
    , m_tag(tag)
{
    setObjectName(QStringLiteral("lessonTagBadge"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    setFont(f);
    setToolTip(LessonTagUtils::nameText(tag));
    // Has to follow setFont, since sizeHint measures the text in the badge's font.
    setFixedSize(sizeHint());
}

bool LessonTagBadge::showsGlyph() const
{
    // An icon key that is not recognised counts as no icon, and the character is shown.
    return m_tag.icon && LessonTagUtils::isIconKey(*m_tag.icon);
}

QString LessonTagBadge::shownText() const
{
    return showsGlyph() ? QString() : m_tag.displayChar().value_or(QString());
}

QSize LessonTagBadge::sizeHint() const
{
    const int content = showsGlyph() ? glyphSize : fontMetrics().horizontalAdvance(shownText());
    // Never narrower than it is high: a glyph gives 14 + 12 = 26, while a character 8 px wide
    // gives 20 and is raised to 24.
    return QSize(std::max(content + 2 * lessonTagBadgeSidePadding, badgeHeight), badgeHeight);
}

void LessonTagBadge::paintEvent(QPaintEvent *)
{
    const QColor ink = LessonTagUtils::colorOf(m_tag);
    QColor fill = ink;
    fill.setAlphaF(0.10f);
    QColor border = ink;
    border.setAlphaF(0.30f);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    if (showsGlyph()) {
        const QRectF box((width() - glyphSize) / 2.0, (height() - glyphSize) / 2.0, glyphSize,
                         glyphSize);
        LessonTagGlyph::paint(painter, box, *m_tag.icon, ink);
        return;
    }
    painter.setPen(ink);
    painter.drawText(rect(), Qt::AlignCenter, shownText());
}
#include "moc_lesson_tag_badge.cpp"
