/*
 * Builds one card from a lesson record and paints its background, stripe and border itself. Texts,
 * badge and glyphs are settled once in the constructor and the record is not kept, so a changed
 * record needs a new card; only the stripe colour is stored for painting. The signed state and the
 * billing type choose what the bottom row shows, and the static helpers make the same texts
 * without a card.
 */
#include "ui/member_lesson_record/member_lesson_record_card.h"

#include "core/l10n/app_localizations.h"
#include "ui/member_lesson_record/student_lesson_glyphs.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/glyph_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

namespace {
constexpr int recordCardRadius = 12;
constexpr int recordCardStripe = 4;

QLabel *recordCardLabel(const QString &text, TextRole role, TextTone tone, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    // Plain text keeps a label from reading text that looks like markup as rich text, which QLabel
    // would otherwise detect by itself.
    label->setTextFormat(Qt::PlainText);
    AppTypography::setRole(label, role, tone);
    return label;
}
} // namespace

MemberLessonRecordCard::MemberLessonRecordCard(const LessonRecordEntity &record, QWidget *parent)
    : TapArea(parent)
{
    setObjectName(QStringLiteral("memberLessonRecordCard"));
    const AppThemeColors &c = AppThemeColors::current();
    const auto texts = L();
    // A record with no colour, or with an invalid one, gets the theme's primary colour.
    m_stripe = record.color && record.color->isValid() ? *record.color : c.primary;
    const bool signedIn = isSigned(record);

    auto *layout = new QVBoxLayout(this);
    // The left margin is 4 + 14 = 18, which leaves the same 14 pixels beside the stripe as at the
    // right edge.
    layout->setContentsMargins(recordCardStripe + 14, 12, 14, 12);
    layout->setSpacing(8);

    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    auto *title = new ElidedLabel(QString(), this);
    title->setObjectName(QStringLiteral("recordTitle"));
    title->setFullText(record.title.value_or(QString()));
    AppTypography::setRole(title, TextRole::sheetTitle, TextTone::primary);
    head->addWidget(title, 1);
    auto *badge = recordCardLabel(signedIn ? texts->statSigned() : texts->statUnsigned(), TextRole::badge,
                                  signedIn ? TextTone::success : TextTone::warn, QStringLiteral("recordBadge"), this);
    AppTheme::setLook(badge, signedIn ? Look::successBadge : Look::warnBadge);
    head->addWidget(badge);
    layout->addLayout(head);

    auto *timeRow = new QHBoxLayout;
    timeRow->setSpacing(6);
    timeRow->addWidget(new GlyphView(StudentLessonGlyph::clock(), c.textSub, 14, this));
    auto *time = recordCardLabel(record.getLessonRecordTimeStr(), TextRole::caption, TextTone::sub,
                                 QStringLiteral("recordTime"), this);
    timeRow->addWidget(time, 1);
    layout->addLayout(timeRow);

    auto *billRow = new QHBoxLayout;
    billRow->setSpacing(6);
    billRow->addWidget(new GlyphView(signedIn ? StudentLessonGlyph::coin()
                                              : StudentLessonGlyph::shape(LineGlyph::Shape::info),
                                     signedIn ? c.primary : c.warn, 14, this));
    // A missing billing type counts as 0 and is therefore shown in hours.
    const bool subscription = record.billingType.value_or(0) == 1;
    // Figure and unit are separate labels here because they differ in role and tone, so
    // recordBilling holds only "-1.5" and the unit stands in recordBillingUnit. The other branch
    // puts the whole text into one eliding label, as a reason can be of any length.
    if (signedIn && !subscription) {
        billRow->addWidget(recordCardLabel(QStringLiteral("-") + reduceHourText(record), TextRole::captionBold,
                                           TextTone::accent, QStringLiteral("recordBilling"), this));
        billRow->addWidget(recordCardLabel(hourUnit(), TextRole::small, TextTone::mute,
                                           QStringLiteral("recordBillingUnit"), this));
        billRow->addStretch(1);
    } else {
        auto *bill = new ElidedLabel(QString(), this);
        bill->setObjectName(QStringLiteral("recordBilling"));
        bill->setFullText(billingText(record));
        AppTypography::setRole(bill, TextRole::caption, signedIn ? TextTone::accent : TextTone::warn);
        billRow->addWidget(bill, 1);
    }
    billRow->addWidget(new GlyphView(StudentLessonGlyph::shape(LineGlyph::Shape::chevronRight), c.textMute, 14, this));
    layout->addLayout(billRow);
    setCursor(Qt::PointingHandCursor);
}

QString MemberLessonRecordCard::reduceHourText(const LessonRecordEntity &record)
{
    // Rounding is done on tenths, with halves away from zero: 1.25 hours become 12.5, then 13, and
    // print as "1.3". Missing hours print as "0.0".
    const double tenths = std::round(record.reduceHour.value_or(0) * 10);
    return QString::number(tenths / 10, 'f', 1);
}

QString MemberLessonRecordCard::hourUnit()
{
    const auto texts = L();
    // Only the start of the locale name is compared, so regional forms of Chinese take this branch
    // too.
    return texts->localeName().startsWith(QLatin1String("zh")) ? texts->commonLessonHourUnitSuffix()
                                                                : texts->statLessonUnit();
}

QString MemberLessonRecordCard::billingText(const LessonRecordEntity &record)
{
    const auto texts = L();
    // Tested before the billing type, so an unsigned lesson shows its reason even when its type is
    // 1. Only an absent reason becomes the "none" text; an empty one stays empty.
    if (!isSigned(record))
        return texts->recReasonPrefix(record.reason ? *record.reason : texts->commonNone());
    if (record.billingType.value_or(0) == 1)
        return texts->subPeriodDefault();
    return QStringLiteral("-") + reduceHourText(record) + hourUnit();
}

void MemberLessonRecordCard::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen of width 1 is centred on its path, so the half-pixel inset puts the border on whole
    // pixels: on a card 200 wide the path runs from 0.5 to 199.5 and the line stays within 0 to
    // 200.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(shape, recordCardRadius, recordCardRadius);
    painter.fillPath(outline, c.surface);
    // The clip makes the straight stripe follow the rounded corners. It is undone before the
    // border is drawn, as it would cut off the outer half of the line.
    painter.save();
    painter.setClipPath(outline);
    painter.fillRect(QRectF(shape.left(), shape.top(), recordCardStripe, shape.height()), m_stripe);
    painter.restore();
    painter.setPen(QPen(c.border, 1));
    painter.drawPath(outline);
    paintInteraction(painter, shape, recordCardRadius, c.textPrimary);
}
#include "moc_member_lesson_record_card.cpp"
