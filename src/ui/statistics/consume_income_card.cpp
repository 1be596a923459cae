/*
 * Paints one consumed-income record as a single widget without child labels. The constructor turns
 * the record into finished strings once and keeps no reference to the record; painting only
 * measures, elides and draws those strings. The height comes from sizeHint(), which adds up the
 * same paddings, gaps and line heights that paintEvent() steps through, so a change to the
 * vertical layout has to be made in both. Emoji come from a cache of pixmaps shared by all cards.
 */
#include "ui/statistics/consume_income_card.h"

#include "core/bean/payment/consume_income_detail_entity.h"
#include "core/l10n/app_localizations.h"
#include "core/util/date_time_util.h"
#include "core/util/consume_income_excel_export.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QStyleOption>
#include <cmath>

namespace {
constexpr int kCardPadX = 14;
constexpr int kCardPadY = 12;
constexpr int kCardGap = 8;
constexpr int kTileSide = 36;
constexpr int kLineGap = 2;

// Colour emoji are decoded from the font's bitmaps wherever text is laid out: the cards show the
// same few, so each is drawn once and shown as a picture.
const QPixmap &consumeIncomeCardEmoji(const QString &emoji, TextRole role, qreal ratio)
{
    // The key holds everything that changes the picture: emoji, text role and pixel ratio, so a
    // card moved to a screen with another ratio gets its own entry. Entries are never dropped. A
    // later insertion may rehash the table and move its values, so a caller has to finish with the
    // returned reference before asking for another emoji.
    static QHash<QString, QPixmap> drawn;
    QPixmap &pixmap = drawn[emoji + QString::number(int(role)) + QLatin1Char('@') + QString::number(ratio)];
    if (pixmap.isNull()) {
        const QFont font = AppTypography::font(role);
        const QFontMetrics metrics(font);
        const QSize size(metrics.horizontalAdvance(emoji), metrics.height());
        // The pixmap is allocated in device pixels but painted in logical ones: a 16 x 16 glyph
        // box at ratio 2 becomes 32 x 32 pixels. The ratio must be set before the painter opens,
        // or the text would come out at half that size.
        pixmap = QPixmap(size * ratio);
        pixmap.setDevicePixelRatio(ratio);
        // A new pixmap has undefined contents, so it is cleared before the glyph is drawn over it.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setFont(font);
        painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, emoji);
    }
    return pixmap;
}

int lineHeight(TextRole role)
{
    return QFontMetrics(AppTypography::font(role)).height();
}

// Rounded up: a width rounded to the nearest pixel cuts the last character of its own text.
int textWidth(TextRole role, const QString &text)
{
    // The extra pixel leaves slack after rounding: a text 41.2 wide gets 43. Without it,
    // paintLine() could elide a text in a box measured for that very text.
    return int(std::ceil(QFontMetricsF(AppTypography::font(role)).horizontalAdvance(text))) + 1;
}

int topRowHeight()
{
    // The taller of the tile and the two text lines. With line heights of 20 and 16 the text needs
    // 20 + 2 + 16 = 38, which exceeds the tile's 36; with 17 and 14 the tile decides.
    return qMax(kTileSide, lineHeight(TextRole::bodyBold) + kLineGap + lineHeight(TextRole::caption));
}

// One line of text in box, cut with an ellipsis where it does not fit.
void paintLine(QPainter &painter, const QRect &box, const QString &text, TextRole role, const QColor &color,
               Qt::Alignment align)
{
    const QFont font = AppTypography::font(role);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, align | Qt::AlignVCenter, QFontMetrics(font).elidedText(text, Qt::ElideRight, box.width()));
}

} // namespace

QString ConsumeIncomeCard::yuan(std::optional<double> value)
{
    return QStringLiteral("¥") + ConsumeIncomeExcelExport::formatAmount(value);
}

ConsumeIncomeCard::ConsumeIncomeCard(const ConsumeIncomeDetailEntity &record, QWidget *parent)
    : QWidget(parent)
{
    const auto l = L();
    setObjectName(QStringLiteral("consumeIncomeCard"));
    AppTheme::setLook(this, Look::card);
    m_title = record.title.value_or(QString());
    // An empty title counts as missing: the student's name stands in for it, and the generic
    // course text is used only when the record has no name either.
    if (m_title.isEmpty())
        m_title = record.memberName ? *record.memberName : l->aiFieldCourse();
    m_member = record.memberName.value_or(l->statUnknownMember());
    m_amount = yuan(record.amount);
    m_hours = l->statLessonHourValue(ConsumeIncomeExcelExport::formatHour(record.reduceHour));
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(record.startTime.value_or(0)).toLocalTime();
    m_time = DateTimeUtil::DATEFORMAT_YYYY_MM_DD_A_HH_MM_CN().format(start);
    m_unitPrice = l->statPerLessonHour(yuan(record.unitPrice));
    // The texts are painted, not held by labels, so assistive tools can read them only through
    // this name. It carries the captions of the two lower rows as well.
    setAccessibleName(QStringList{m_title, m_member, m_amount, m_hours, l->statLessonTime() + QLatin1Char(' ') + m_time,
                                  l->statConvertedUnitPrice() + QLatin1Char(' ') + m_unitPrice}
                          .join(QStringLiteral(", ")));
    // The width follows the layout, while the height stays at that of sizeHint().
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize ConsumeIncomeCard::sizeHint() const
{
    // From top to bottom: padding, top row, gap, 1 pixel separator, gap, caption row, gap, caption
    // row, padding.
    const int height = 2 * kCardPadY + topRowHeight() + 2 * kCardGap + 1 + 2 * lineHeight(TextRole::caption) + kCardGap;
    return {320, height};
}

QSize ConsumeIncomeCard::minimumSizeHint() const
{
    return {160, sizeHint().height()};
}

void ConsumeIncomeCard::changeEvent(QEvent *event)
{
    // A look switched live comes as a new palette or style.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        update();
    // The base class gets every change event, including the two that already caused a repaint.
    QWidget::changeEvent(event);
}

void ConsumeIncomeCard::paintEvent(QPaintEvent *)
{
    const auto l = L();
    const bool dark = AppTheme::isDark();
    const AppThemeColors &colors = AppThemeColors::of(this);
    const QColor primary = AppTheme::toneColor(TextTone::primary, dark);
    const QColor sub = AppTheme::toneColor(TextTone::sub, dark);
    QPainter painter(this);
    // The card's ground and border come from the theme's look.
    QStyleOption option;
    option.initFrom(this);
    // A QWidget subclass with its own paintEvent() has to draw its styled background itself; this
    // comes first so that everything else lies on top.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);

    const QRect inner = rect().adjusted(kCardPadX, kCardPadY, -kCardPadX, -kCardPadY);
    const int top = topRowHeight();
    const qreal ratio = devicePixelRatioF();

    // The lesson's tile.
    const QRect tile(inner.left(), inner.top() + (top - kTileSide) / 2, kTileSide, kTileSide);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.surface2);
    painter.drawRoundedRect(tile, 12, 12);
    const QPixmap &cap = consumeIncomeCardEmoji(QStringLiteral("🎓"), TextRole::glyph, ratio);
    const QSize capSize = cap.deviceIndependentSize().toSize();
    // QRect::center() rounds down, hence the + 1: in a 36 wide tile starting at 0 the centre is
    // 17, and a 20 wide picture lands at 17 - 10 + 1 = 8, leaving 8 on both sides.
    painter.drawPixmap(tile.center().x() - capSize.width() / 2 + 1, tile.center().y() - capSize.height() / 2 + 1, cap);

    // Amount over hours at the right, as wide as the wider of the two.
    const int amountWidth = textWidth(TextRole::cardTitle, m_amount);
    const int hoursWidth = textWidth(TextRole::caption, m_hours);
    // Capped at half the inner width so that a long amount can't push out the names. On a 320 wide
    // card the inner width is 292, so the cap is 146.
    const int figuresWidth = qMin(qMax(amountWidth, hoursWidth), inner.width() / 2);
    const int titleHeight = lineHeight(TextRole::bodyBold);
    const int captionHeight = lineHeight(TextRole::caption);
    const int textTop = inner.top() + (top - titleHeight - kLineGap - captionHeight) / 2;
    const int secondTop = textTop + titleHeight + kLineGap;
    // QRect::right() is the last pixel inside the rectangle, so right() + 1 is the edge from which
    // widths are subtracted.
    const QRect figures(inner.right() + 1 - figuresWidth, textTop, figuresWidth, secondTop + captionHeight - textTop);
    paintLine(painter, QRect(figures.left(), textTop, figuresWidth, titleHeight), m_amount, TextRole::cardTitle,
              AppTheme::toneColor(TextTone::warn, dark), Qt::AlignRight);
    paintLine(painter, QRect(figures.left(), secondTop, figuresWidth, captionHeight), m_hours,
              TextRole::caption, sub, Qt::AlignRight);

    // Lesson over student between the tile and the figures.
    const int namesLeft = tile.right() + 1 + kCardGap;
    // The names get what the figures leave. At the minimum width of 160 with figures at their cap
    // of 66, that is 80 - 8 - 58 = 14 pixels; a narrower card would go negative, so it stops at 0.
    const int namesWidth = qMax(0, figures.left() - kCardGap - namesLeft);
    paintLine(painter, QRect(namesLeft, textTop, namesWidth, titleHeight), m_title, TextRole::bodyBold, primary,
              Qt::AlignLeft);
    paintLine(painter, QRect(namesLeft, secondTop, namesWidth, captionHeight), m_member, TextRole::caption,
              sub, Qt::AlignLeft);

    int y = inner.top() + top + kCardGap;
    // Smoothing is needed for the tile's round corners only; off, the 1 pixel separator keeps hard
    // edges.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(inner.left(), y, inner.width(), 1), colors.border);
    y += 1 + kCardGap;

    // Time and unit price: a picture and a name at the left, the value at the right.
    const auto infoRow = [&](const QString &emoji, const QString &name, const QString &value) {
        const QPixmap &picture = consumeIncomeCardEmoji(emoji, TextRole::caption, ratio);
        const QSize pictureSize = picture.deviceIndependentSize().toSize();
        painter.drawPixmap(inner.left(), y + (captionHeight - pictureSize.height()) / 2, picture);
        const int nameLeft = inner.left() + pictureSize.width() + 6;
        // The value is measured first and takes up to half the row; the name is then elided into
        // the rest, ending one gap before it.
        const int valueWidth = qMin(textWidth(TextRole::caption, value), inner.width() / 2);
        paintLine(painter, QRect(inner.right() + 1 - valueWidth, y, valueWidth, captionHeight), value,
                  TextRole::caption, primary, Qt::AlignRight);
        paintLine(painter, QRect(nameLeft, y, qMax(0, inner.right() + 1 - valueWidth - kCardGap - nameLeft),
                                 captionHeight),
                  name, TextRole::caption, sub, Qt::AlignLeft);
        // y is captured by reference, so each call moves the next row down and the order of the
        // calls is the order on screen.
        y += captionHeight + kCardGap;
    };
    infoRow(QStringLiteral("🕒"), l->statLessonTime(), m_time);
    infoRow(QStringLiteral("💳"), l->statConvertedUnitPrice(), m_unitPrice);
}
#include "moc_consume_income_card.cpp"
