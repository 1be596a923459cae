/*
 * Builds a card for one payment record entirely in its constructor; the child widgets are not
 * updated afterwards, so a changed record needs a new card. Whether PaymentRecordLogic calls the
 * record a refund picks the sign, the colours and the kind text, and also turns editing off. The
 * button, the keys, the double click and the context menu all end in two signals that carry the
 * record's id; the card itself neither deletes nor changes anything.
 */
#include "ui/payment_record/payment_record_card.h"

#include "core/app/flavor.h"
#include "core/l10n/app_localizations.h"
#include "core/util/hour_number.h"
#include "core/util/payment_record_amount.h"
#include "ui/payment_record/payment_record_logic.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/elided_label.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QStyle>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
// The gift badge keeps its amber in both themes.
constexpr QRgb paymentRecordGiftInk = 0xFFC77B22;
constexpr QRgb paymentRecordGiftFill = 0xFFFDF3E2;

// The square badge with the record's sign on its colour at 16 % alpha.
class PaymentRecordSign : public QWidget {
public:
    PaymentRecordSign(bool refund, QWidget *parent)
        : QWidget(parent)
        , m_refund(refund)
    {
        setFixedSize(40, 40);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The colours are looked up at every paint and not stored, so a later repaint uses
        // whatever theme is current then.
        const AppThemeColors &c = AppThemeColors::current();
        const QColor ink = m_refund ? c.danger : c.success;
        QColor fill = ink;
        fill.setAlphaF(0.16);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
        painter.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap));
        // Taken from the QRectF, the centre of the 40 x 40 badge is exactly (20, 20). The
        // horizontal stroke runs from (13, 20) to (27, 20) and is the minus; a renewal adds the
        // vertical one, which turns it into a plus.
        const QPointF centre = QRectF(rect()).center();
        painter.drawLine(centre - QPointF(7, 0), centre + QPointF(7, 0));
        if (!m_refund)
            painter.drawLine(centre - QPointF(0, 7), centre + QPointF(0, 7));
    }

private:
    bool m_refund;
};

// The note glyph before a remark.
class PaymentRecordNoteGlyph : public QWidget {
public:
    explicit PaymentRecordNoteGlyph(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(16, 16);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppThemeColors::current().textMute, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawRoundedRect(QRectF(2.5, 1.5, 11, 13), 2, 2);
        painter.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 5.5));
        painter.drawLine(QPointF(5.5, 8.5), QPointF(10.5, 8.5));
        painter.drawLine(QPointF(5.5, 11.5), QPointF(8.5, 11.5));
    }
};

QLabel *paymentRecordCardLabel(const QString &text, TextRole role, TextTone tone, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // QLabel would otherwise detect rich text by itself, and a remark containing markup would be
    // rendered instead of shown as typed.
    label->setTextFormat(Qt::PlainText);
    AppTypography::setRole(label, role, tone);
    return label;
}
} // namespace

// Everything that is not a refund counts as a renewal here, including a record without lesson
// hours, because isRefund() needs a number below zero. A record without an id gets an empty one,
// and the signals then carry that empty string.
PaymentRecordCard::PaymentRecordCard(const PaymentRecordEntity &record, QWidget *parent)
    : QFrame(parent)
    , m_id(record.id.value_or(QString()))
    , m_renewal(!PaymentRecordLogic::isRefund(record))
{
    setObjectName(QStringLiteral("paymentRecordCard"));
    AppTheme::setLook(this, Look::card);
    // Focus comes by Tab only, not by a click, so the outline and the key handling below belong to
    // keyboard use, while the double click and the context menu work without focus.
    setFocusPolicy(Qt::TabFocus);
    const auto texts = L();
    const bool refund = PaymentRecordLogic::isRefund(record);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(10);

    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new PaymentRecordSign(refund, this), 0, Qt::AlignTop);
    auto *middle = new QVBoxLayout;
    middle->setSpacing(4);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    auto *kind = paymentRecordCardLabel(refund ? texts->statRefund() : texts->statRenew(), TextRole::bodyStrong,
                                        TextTone::primary, this);
    kind->setObjectName(QStringLiteral("paymentRecordKind"));
    head->addWidget(kind);
    // The date takes the stretch of its line and is the part that gets elided when the card is
    // narrow; the kind beside it keeps its size. The tooltip holds the full text.
    auto *date = new ElidedLabel(record.createDate.value_or(QString()), this);
    date->setObjectName(QStringLiteral("paymentRecordDate"));
    date->setToolTip(date->fullText());
    AppTypography::setRole(date, TextRole::caption, TextTone::mute);
    head->addWidget(date, 1);
    middle->addLayout(head);
    auto *hours = new QHBoxLayout;
    hours->setSpacing(8);
    auto *hoursLabel = paymentRecordCardLabel(hoursText(record), TextRole::caption, TextTone::sub, this);
    hoursLabel->setObjectName(QStringLiteral("paymentRecordHours"));
    hours->addWidget(hoursLabel);
    // The badge is an extra beside the hours: a gift still counts as a renewal, so it keeps the
    // plus sign, the success colour and the edit entry.
    if (PaymentRecordLogic::isGift(record)) {
        auto *gift = new QLabel(giftText(), this);
        gift->setObjectName(QStringLiteral("paymentRecordGift"));
        AppTypography::setRole(gift, TextRole::badge);
        gift->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 6px; padding: 1px 6px; }")
                                .arg(AppTheme::cssColor(QColor::fromRgba(paymentRecordGiftInk)),
                                     AppTheme::cssColor(QColor::fromRgba(paymentRecordGiftFill))));
        hours->addWidget(gift);
    }
    hours->addStretch();
    middle->addLayout(hours);
    row->addLayout(middle, 1);

    auto *right = new QVBoxLayout;
    right->setSpacing(2);
    auto *amount = paymentRecordCardLabel(amountText(record), TextRole::sheetTitle,
                                          refund ? TextTone::danger : TextTone::success, this);
    amount->setObjectName(QStringLiteral("paymentRecordAmount"));
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    right->addWidget(amount);
    auto *remove = new QPushButton(texts->actionDelete(), this);
    remove->setObjectName(QStringLiteral("paymentRecordDelete"));
    AppTheme::setLook(remove, Look::dangerTextButton);
    AppTypography::setRole(remove, TextRole::caption);
    remove->setCursor(Qt::PointingHandCursor);
    connect(remove, &QPushButton::clicked, this, [this] { Q_EMIT deleteRequested(m_id); });
    right->addWidget(remove, 0, Qt::AlignRight);
    row->addLayout(right);
    layout->addLayout(row);

    const QString remark = record.remark.value_or(QString());
    // Without a remark the inset box is not created at all, so no empty frame or spacing is left
    // at the foot of the card.
    if (!remark.isEmpty()) {
        auto *box = new QFrame(this);
        AppTheme::setLook(box, Look::insetCard);
        auto *inner = new QHBoxLayout(box);
        inner->setContentsMargins(10, 8, 10, 8);
        inner->setSpacing(6);
        inner->addWidget(new PaymentRecordNoteGlyph(box), 0, Qt::AlignTop);
        auto *text = paymentRecordCardLabel(remark, TextRole::caption, TextTone::sub, box);
        text->setObjectName(QStringLiteral("paymentRecordRemark"));
        text->setWordWrap(true);
        const int line = QFontMetrics(AppTypography::font(TextRole::caption)).lineSpacing();
        // Room for two lines and 2 px to spare: a line spacing of 16 gives 34. Longer remarks are
        // cut off there, and the tooltip shows them whole.
        text->setMaximumHeight(line * 2 + 2);
        text->setToolTip(remark);
        inner->addWidget(text, 1);
        layout->addWidget(box);
    }
}

QString PaymentRecordCard::amountText(const PaymentRecordEntity &record)
{
    // The sign follows the lesson hours and not the price: a record with -2 hours gets "-" even
    // when its price is 0, and one without hours gets "+".
    const QString sign = PaymentRecordLogic::isRefund(record) ? QStringLiteral("-") : QStringLiteral("+");
    const QString currency = Flavor::isGlobal() ? QStringLiteral("US$") : QStringLiteral("¥");
    return sign + currency + PaymentRecordAmount::format(record.price);
}

QString PaymentRecordCard::hoursText(const PaymentRecordEntity &record)
{
    const QString sign = PaymentRecordLogic::isRefund(record) ? QStringLiteral("-") : QStringLiteral("+");
    // The sign is a separate argument, so the number goes in without its own: -2.5 becomes "-" and
    // 2.5. Without abs() the minus would appear twice. Missing hours count as 0 and read as "+".
    return L()->payHoursValue(sign, HourNumber::wholeOrShortest(std::abs(record.lessonHour.value_or(0))));
}

void PaymentRecordCard::contextMenuEvent(QContextMenuEvent *event)
{
    const auto texts = L();
    QMenu menu(this);
    // The same flag guards the double click and Enter, so none of the three ways asks to edit a
    // refund. Deleting is offered for both kinds.
    if (m_renewal) {
        QAction *edit = menu.addAction(texts->payEditRenewAmountTitle());
        connect(edit, &QAction::triggered, this, [this] { Q_EMIT editRequested(m_id); });
    }
    QAction *remove = menu.addAction(texts->actionDelete());
    connect(remove, &QAction::triggered, this, [this] { Q_EMIT deleteRequested(m_id); });
    menu.exec(event->globalPos());
}

void PaymentRecordCard::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_renewal)
        Q_EMIT editRequested(m_id);
    QFrame::mouseDoubleClickEvent(event);
}
// Handled keys return without calling the base class, so the event stays accepted and does not
// travel on to the parent. That holds for Enter on a refund as well, where no signal is sent.
// Other keys go to QFrame, which lets them pass on, for example to a scrolling parent.
void PaymentRecordCard::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_renewal)
            Q_EMIT editRequested(m_id);
        return;
    case Qt::Key_Delete:
        Q_EMIT deleteRequested(m_id);
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}

// The card's outline in the primary colour marks it while the keyboard is on it.
void PaymentRecordCard::focusInEvent(QFocusEvent *event)
{
    // Changing a dynamic property does not make Qt evaluate style sheet selectors again. Taking
    // the style off and putting it back does, and without that pair the outline would not follow
    // the focus.
    setProperty("selected", true);
    style()->unpolish(this);
    style()->polish(this);
    QFrame::focusInEvent(event);
}

void PaymentRecordCard::focusOutEvent(QFocusEvent *event)
{
    // The counterpart of focusInEvent(), with the same restyling; if it were left out, every card
    // visited by Tab would keep its outline.
    setProperty("selected", false);
    style()->unpolish(this);
    style()->polish(this);
    QFrame::focusOutEvent(event);
}
#include "moc_payment_record_card.cpp"
