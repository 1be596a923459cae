/*
 * Paints lessons in the calendar by letting the default painter draw the block and then adding
 * marks on top: tag badges, a done mark and a repeat mark. The paint function sends slot cells and
 * agenda rows to separate routines, and both strip the series fields first so that the repeat mark
 * is not drawn twice. Badges are measured once per tag string and cached, and the slot's done
 * marks are cached as pictures. Both caches are plain statics without a lock, so painting has to
 * stay on one thread.
 */
#include "ui/lesson_table/lesson_cell_painter.h"

#include "core/util/lesson_tag_utils.h"
#include "ui/calendar/default_calendar_painters.h"
#include "ui/lesson_table/timetable_glyph.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/lesson_tag_glyph.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

namespace LessonCellPainter {

namespace {
constexpr double badgePadding = 3;
constexpr double badgeFontSize = 8;
constexpr double doneLayerAlpha = 0.18;
// One line of the smallest cell title.
constexpr double lessonCellTitleMinHeight = 12;

// Used both to measure badges and to draw them; the two must agree or the text no longer fits its
// box.
QFont badgeFont()
{
    QFont font = AppTypography::font(TextRole::micro);
    font.setPixelSize(int(badgeFontSize));
    return font;
}

// The same appointment without what marks a series, so the base painter leaves the corner free.
Appointment withoutSeriesMark(const Appointment &appointment)
{
    // Works on a copy, so the caller's appointment keeps its series fields for the later
    // belongsToSeries test.
    Appointment plain = appointment;
    plain.recurrenceRule.clear();
    plain.recurrenceId.clear();
    plain.isOccurrence = false;
    return plain;
}

// The cell's box as the base painter fills it.
QRectF slotBox(const QRectF &rect)
{
    return QRectF(QPointF(qRound(rect.left() + 1), qRound(rect.top() + 1)),
                  QPointF(qRound(rect.right() - 1), qRound(rect.bottom() - 1)));
}

// A slot's done mark, a white disc with a check in the lesson's colour, drawn from a picture per
// colour and size: its paths cost more than the rest of a block. The check lies within the disc's
// wholly covered pixels, so on whole pixels the picture blends to what the paths paint.
void paintSlotDoneMark(QPainter &painter, const QRectF &mark, const QColor &ink)
{
    // A picture only matches the paths on whole pixels and at full opacity; any other mark is
    // painted directly. This also means that the size casts in the key below lose nothing.
    if (mark != QRectF(mark.toRect()) || !DefaultCalendarPainters::onWholePixels(painter) || painter.opacity() < 1) {
        TimetableGlyph::paintDoneMark(painter, mark, true, ink);
        return;
    }
    static QHash<quint64, QImage> pictures;
    // Packs colour, width and height into one number: the colour with its alpha above bit 16, then
    // 8 bits each for width and height. Sides must therefore stay below 256; the slot's marks are
    // 10 by 10.
    const quint64 key = (quint64(ink.rgba()) << 16) | quint64(mark.width()) << 8 | quint64(mark.height());
    auto found = pictures.constFind(key);
    if (found == pictures.cend()) {
        // Bounds the memory by dropping everything at once; pictures still in use are simply
        // painted again.
        if (pictures.size() > 256)
            pictures.clear();
        QImage picture(mark.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter onPicture(&picture);
        TimetableGlyph::paintDoneMark(onPicture, QRectF(QPointF(0, 0), mark.size()), true, ink);
        // Painting ends before the picture is stored. The iterator is then taken from the insert,
        // as the earlier one pointed at the end.
        onPicture.end();
        found = pictures.insert(key, picture);
    }
    painter.drawImage(mark.topLeft(), *found);
}

// Paints in layers: the block, the title, the marks, and for a finished lesson a dark veil over
// all of it. The marks need a row of their own; if the box cannot hold that row plus one title
// line, the done mark and badges are left out and the title takes the full height.
void lessonCellPainterPaintSlot(QPainter &painter, const QRectF &rect, const Appointment &appointment,
               const AppThemeColors &colors)
{
    const QRectF box = slotBox(rect);
    if (box.width() < 2 || box.height() < 2)
        return;
    const bool done = appointment.states == 1;
    // The reference points into the cache, so it must not be kept across another tagBadges call,
    // which may clear or regrow the table.
    const QList<TagBadge> &badges = tagBadges(appointment.tags);
    // The title's lines stop above the row of marks; a block too low for both keeps the title.
    const double marksRow = badgeHeight + 4;
    const bool hasMarks = done || !badges.isEmpty();
    const bool marksFit = hasMarks && box.height() >= marksRow + lessonCellTitleMinHeight;
    // With the subject emptied the default painter draws only the block, and the title follows
    // separately in a rect shortened by the marks' row. Otherwise the subject stays and the
    // default painter draws it.
    Appointment base = withoutSeriesMark(appointment);
    if (marksFit)
        base.subject.clear();
    DefaultCalendarPainters::paintAppointment(painter, rect, base, AppointmentPaintForm::Slot, colors);
    if (marksFit) {
        painter.save();
        DefaultCalendarPainters::paintSlotTitle(
            painter, QRectF(rect.left(), rect.top(), rect.width(), rect.height() - marksRow),
            appointment.subject);
        painter.restore();
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(box, Qt::IntersectClip);
    // Top right, clear of the marks' row below it.
    if (appointment.belongsToSeries() && (!marksFit || box.height() >= marksRow + 14))
        DefaultCalendarPainters::paintRepeatMark(painter, box.topRight() + QPointF(-2, 2), 10,
                                                 QColor(255, 255, 255, 217));
    if (marksFit) {
        // Marks are placed from right to left. With the box ending at 100, the done disc covers 87
        // to 97 and the badges end at 85; without a disc they end at 97.
        double right = box.right() - 3;
        const double bottom = box.bottom() - 3;
        if (done) {
            const QRectF mark(right - 10, bottom - 10, 10, 10);
            paintSlotDoneMark(painter, mark, appointment.color);
            right = mark.left() - (badges.isEmpty() ? 0 : 2);
        }
        if (!badges.isEmpty())
            paintTagBadges(painter, QPointF(right - badgesWidth(badges), bottom - badgeHeight), badges);
    }
    painter.restore();
    if (done) {
        // At most 8, and never more than half the shorter side: a box 12 high gets 6.
        const int radius = int(qMin(8.0, qMin(box.width(), box.height()) / 2));
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        DefaultCalendarPainters::fillRoundedRect(painter, box, radius, QColor::fromRgbF(0, 0, 0, doneLayerAlpha));
        painter.restore();
    }
}

// Agenda rows always show their marks, in one line at the top; there is no check for room as in a
// slot.
void lessonCellPainterPaintAgenda(QPainter &painter, const QRectF &rect, const Appointment &appointment,
                 const AppThemeColors &colors)
{
    DefaultCalendarPainters::paintAppointment(painter, rect, withoutSeriesMark(appointment),
                                              AppointmentPaintForm::MonthAgenda, colors);
    const bool done = appointment.states == 1;
    const QList<TagBadge> &badges = tagBadges(appointment.tags);
    // Right to left from 10 in: badges, the done ring, the repeat mark.
    double right = rect.right() - 10;
    const double top = rect.top() + 1;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!badges.isEmpty()) {
        // With the row ending at 300 and badges 30 wide, the badges start at 260, the done ring
        // covers 246 to 258, and the repeat mark is placed from 244. Each mark that is absent
        // gives up its width and gap.
        right -= badgesWidth(badges);
        paintTagBadges(painter, QPointF(right, top), badges);
        right -= 2;
    }
    if (done) {
        TimetableGlyph::paintDoneMark(painter, QRectF(right - 12, top, 12, 12), false, Qt::white);
        right -= 14;
    }
    if (appointment.belongsToSeries())
        DefaultCalendarPainters::paintRepeatMark(painter, QPointF(right, top), 12, Qt::white);
    painter.restore();
}
} // namespace

// Turns a tag string into badges ready to draw, with colours and widths worked out. The string
// itself is the cache key, so changed tags simply make a new entry.
const QList<TagBadge> &tagBadges(const QString &tagString)
{
    static const QList<TagBadge> none;
    static QHash<QString, QList<TagBadge>> cache;
    if (tagString.isEmpty())
        return none;
    if (const auto found = cache.constFind(tagString); found != cache.cend())
        return *found;
    // Clearing is left until after the lookup, so a string already cached is never dropped by its
    // own request.
    if (cache.size() > 512)
        cache.clear();
    const QFontMetricsF metrics(badgeFont());
    QList<TagBadge> badges;
    for (const LessonTag &tag : LessonTagUtils::fromTagString(tagString)) {
        TagBadge badge;
        badge.color = LessonTagUtils::colorOf(tag);
        badge.textColor = LessonTagUtils::textColorOf(tag);
        const QString icon = tag.icon.value_or(QString());
        // An icon badge is always 2 * 3 + 8 = 14 wide, while a text badge grows with its text. A
        // tag with neither still gets a coloured box 6 wide.
        if (LessonTagUtils::isIconKey(icon)) {
            badge.icon = icon;
            badge.width = 2 * badgePadding + badgeFontSize;
        } else {
            badge.text = tag.displayChar().value_or(QString());
            badge.width = 2 * badgePadding + metrics.horizontalAdvance(badge.text);
        }
        badges.append(badge);
    }
    return *cache.insert(tagString, badges);
}

// Gaps lie only between badges, so three of them add two gaps. The empty list is handled apart, as
// the formula would give a negative width.
double badgesWidth(const QList<TagBadge> &badges)
{
    double width = 0;
    for (const TagBadge &badge : badges)
        width += badge.width;
    return badges.isEmpty() ? 0 : width + badgeGap * double(badges.size() - 1);
}

// Steps by the same widths and gap that badgesWidth adds up; callers right-align the row by that
// sum, so the two must change together.
void paintTagBadges(QPainter &painter, const QPointF &topLeft, const QList<TagBadge> &badges)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(badgeFont());
    double x = topLeft.x();
    for (const TagBadge &badge : badges) {
        const QRectF box(x, topLeft.y(), badge.width, badgeHeight);
        // Reset for every badge, because a text badge leaves its text pen set and the next box
        // would get an outline.
        painter.setPen(Qt::NoPen);
        painter.setBrush(badge.color);
        painter.drawRoundedRect(box, 2, 2);
        const QRectF content = box.adjusted(badgePadding, 0, -badgePadding, 0);
        if (!badge.icon.isEmpty()) {
            LessonTagGlyph::paint(painter, content, badge.icon, badge.textColor);
        } else if (!badge.text.isEmpty()) {
            painter.setPen(badge.textColor);
            painter.drawText(content, Qt::AlignCenter, badge.text);
        }
        x += badge.width + badgeGap;
    }
    painter.restore();
}

// Any form other than Slot is painted as an agenda row.
void paint(QPainter &painter, const QRectF &rect, const Appointment &appointment,
           AppointmentPaintForm form, const AppThemeColors &colors)
{
    if (form == AppointmentPaintForm::Slot)
        lessonCellPainterPaintSlot(painter, rect, appointment, colors);
    else
        lessonCellPainterPaintAgenda(painter, rect, appointment, colors);
}

QString agendaTimeRange(const QDateTime &start, const QDateTime &end)
{
    return DefaultCalendarPainters::agendaTimeRange(start, end);
}

} // namespace LessonCellPainter
