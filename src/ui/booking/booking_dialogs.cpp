/*
 * Builds the two modal questions behind a booking decision: which schedule a confirmed lesson goes
 * to, and why a booking is rejected. In both, the static show() creates the panel, hands it to a
 * ModalSheet and suspends on the sheet's result. The panel does not touch the sheet: it emits a
 * signal with a string, and show() turns that into finish(). A sheet that ends without a value
 * gives nullopt, so a caller can tell a closed question from an answer.
 */
#include "ui/booking/booking_dialogs.h"

#include "core/l10n/app_localizations.h"
#include "core/util/schedule_name_formatter.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/glyph_view.h"
#include "ui/widgets/line_glyph.h"
#include "ui/widgets/sheet_parts.h"
#include "ui/widgets/tap_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {
constexpr int bookingRejectWidth = 340;
constexpr int bookingSheetRadius = 20;

// The texts may contain a member's name, so the format is forced to plain text: QLabel would
// otherwise guess, and a name with tags in it would be rendered as markup. Wrapping lets a long
// name or translation grow downwards instead of widening the dialog.
QLabel *bookingDialogLabel(const QString &text, TextRole role, TextTone tone, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    AppTypography::setRole(label, role, tone);
    return label;
}

// A dot in the given colour.
class BookingScheduleDot : public QWidget {
public:
    BookingScheduleDot(const QColor &color, QWidget *parent)
        : QWidget(parent)
        , m_color(color)
    {
        setFixedSize(12, 12);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    QColor m_color;
};

// One schedule of the sheet, a row that picks it.
class BookingScheduleRow : public TapArea {
public:
    // The name carries the row's only stretch, so it takes the spare width and pushes the badge
    // and the chevron to the right edge.
    BookingScheduleRow(const ScheduleEntity &schedule, QWidget *parent)
        : TapArea(parent)
    {
        setObjectName(QStringLiteral("bookingScheduleRow"));
        setCursor(Qt::PointingHandCursor);
        const AppThemeColors &c = AppThemeColors::current();
        const auto texts = L();
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 14, 16, 14);
        row->setSpacing(12);
        // The colour is optional and may also be present but invalid; both cases fall back to the
        // primary colour, so the dot is never painted with an invalid brush.
        const QColor dot = schedule.color && schedule.color->isValid() ? *schedule.color : c.primary;
        row->addWidget(new BookingScheduleDot(dot, this));
        auto *name = new ElidedLabel(QString(), this);
        name->setObjectName(QStringLiteral("bookingScheduleName"));
        name->setFullText(ScheduleEntityLocalizedName::localizedDisplayName(schedule, *texts));
        AppTypography::setRole(name, TextRole::body, TextTone::primary);
        row->addWidget(name, 1);
        if (schedule.isDefault) {
            auto *badge = new QLabel(texts->commonDefault(), this);
            badge->setObjectName(QStringLiteral("bookingScheduleDefault"));
            AppTypography::setRole(badge, TextRole::badge, TextTone::accentInk);
            AppTheme::setLook(badge, Look::badge);
            row->addWidget(badge);
        }
        row->addWidget(new GlyphView(
            [](QPainter &painter, const QRectF &target, const QColor &ink) {
                LineGlyph::paint(painter, LineGlyph::Shape::chevronRight, target, ink);
            },
            c.textMute, 16, this));
    }

protected:
    // This replaces the base class's painting, so the row has to call paintInteraction() itself.
    // It comes last because the opaque surface fill would cover it.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A one pixel pen is centred on its path, so the outline is drawn half a pixel inside. For
        // a row 300 wide the path runs from 0.5 to 299.5 and the stroke covers 0 to 300; without
        // the inset its outer half would be clipped.
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(AppThemeColors::current().border, 1));
        painter.setBrush(AppThemeColors::current().surface);
        painter.drawRoundedRect(shape, 12, 12);
        paintInteraction(painter, shape, 12, AppThemeColors::current().textPrimary);
    }
};
} // namespace

// Adds one row per schedule, in the order given. The list is read only here, so later changes to
// the schedules do not reach an open sheet.
BookingScheduleSheet::BookingScheduleSheet(const QString &memberName, const QList<ScheduleEntity> &schedules,
                                           QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("bookingScheduleSheet"));
    const auto texts = L();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 10, 20, 24);
    layout->setSpacing(8);
    layout->addWidget(SheetParts::handle(this), 0, Qt::AlignHCenter);
    layout->addSpacing(6);
    layout->addWidget(bookingDialogLabel(texts->bookingSelectSchedule(), TextRole::sheetTitle, TextTone::primary, this));
    layout->addWidget(bookingDialogLabel(texts->bookingAddToSchedule(memberName), TextRole::caption, TextTone::sub, this));
    layout->addSpacing(6);
    for (const ScheduleEntity &schedule : schedules) {
        auto *row = new BookingScheduleRow(schedule, this);
        // The id is copied into the lambda because the click comes after the loop's reference is
        // gone. A schedule without an id emits an empty string.
        const QString id = schedule.id.value_or(QString());
        connect(row, &TapArea::clicked, this, [this, id] { Q_EMIT picked(id); });
        layout->addWidget(row);
    }
}

// Fills a rounded shape instead of the whole rectangle, leaving the corners outside the curve
// unpainted.
void BookingScheduleSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppThemeColors::current().bg);
    painter.drawRoundedRect(QRectF(rect()), bookingSheetRadius, bookingSheetRadius);
}

// The name and the list are taken by value: a coroutine's reference parameters can dangle once it
// has suspended.
QCoro::Task<std::optional<QString>> BookingScheduleSheet::show(QWidget *context, QString memberName,
                                                               QList<ScheduleEntity> schedules)
{
    auto *panel = new BookingScheduleSheet(memberName, schedules);
    auto *sheet = new ModalSheet(context, panel);
    sheet->setPlacement(ModalSheet::Placement::bottom);
    connect(panel, &BookingScheduleSheet::picked, sheet, [sheet](const QString &id) { sheet->finish(id); });
    // The coroutine sleeps here until the sheet ends. Nothing below uses the panel or the sheet
    // again, so neither has to outlive the answer.
    const std::optional<QVariant> answer = co_await sheet->result();
    if (!answer)
        co_return std::nullopt;
    co_return answer->toString();
}

// Lays out the dialog first and connects the signals last, so filling the field does not run the
// handlers.
BookingRejectDialog::BookingRejectDialog(const QString &memberName, QWidget *parent)
    : DialogCard(QStringLiteral("bookingRejectDialog"), bookingRejectWidth, parent)
    , m_field(new QPlainTextEdit(this))
    , m_error(new QLabel(this))
{
    const AppThemeColors &c = AppThemeColors::current();
    const auto texts = L();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 22, 20, 18);
    layout->setSpacing(0);
    auto *mark = new GlyphView(
        [](QPainter &painter, const QRectF &target, const QColor &ink) {
            LineGlyph::Grid grid(painter, target, ink, 2.4);
            painter.drawLine(QPointF(8, 8), QPointF(16, 16));
            painter.drawLine(QPointF(16, 8), QPointF(8, 16));
        },
        c.danger, 48, this);
    mark->setObjectName(QStringLiteral("bookingRejectMark"));
    // A custom widget ignores a style sheet background unless this attribute is set. The radius of
    // 24 is half the glyph's size of 48, which turns the tinted square into a disc.
    mark->setAttribute(Qt::WA_StyledBackground);
    mark->setStyleSheet(QStringLiteral("background: %1; border-radius: 24px;")
                            .arg(SheetParts::css(SheetParts::withAlpha(c.danger, 0.12))));
    layout->addWidget(mark, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    auto *title = bookingDialogLabel(texts->bookingRejectTitle(), TextRole::dialogTitle, TextTone::primary, this);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    layout->addSpacing(8);
    auto *prompt = bookingDialogLabel(texts->bookingRejectPrompt(memberName), TextRole::caption, TextTone::sub, this);
    prompt->setObjectName(QStringLiteral("bookingRejectPrompt"));
    layout->addWidget(prompt);
    layout->addSpacing(12);
    m_field->setObjectName(QStringLiteral("bookingRejectReason"));
    m_field->setPlaceholderText(texts->bookingRejectReasonHint());
    // Must stay ahead of the textChanged connection below, which is meant for the user's edits.
    m_field->setPlainText(texts->bookingRejectDefaultReason());
    // Tab moves on to the buttons instead of typing a tab into the reason.
    m_field->setTabChangesFocus(true);
    AppTypography::setRole(m_field, TextRole::body);
    const int line = QFontMetrics(AppTypography::font(TextRole::body)).lineSpacing();
    // Room for three lines of the body font plus 24 pixels of padding and frame: a line spacing of
    // 20 gives a height of 84.
    m_field->setFixedHeight(line * 3 + 24);
    layout->addWidget(m_field);
    layout->addSpacing(4);
    m_error->setObjectName(QStringLiteral("bookingRejectError"));
    // The message is set once and afterwards only shown or hidden. While hidden it takes no space
    // in the layout.
    m_error->setText(texts->bookingRejectReasonRequired());
    AppTypography::setRole(m_error, TextRole::small, TextTone::danger);
    m_error->hide();
    layout->addWidget(m_error);
    layout->addSpacing(14);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto *cancel = SheetParts::button(texts->actionCancel(), c.primary, AppTheme::onPrimary(AppTheme::isDark()), this);
    cancel->setObjectName(QStringLiteral("bookingRejectCancel"));
    auto *reject = SheetParts::button(texts->bookingReject(), QColor(), c.danger, this);
    reject->setObjectName(QStringLiteral("bookingRejectSubmit"));
    buttons->addWidget(cancel, 1);
    buttons->addWidget(reject, 1);
    layout->addLayout(buttons);

    // Runs on typing, pasting and dropping alike. The setPlainText() inside fires textChanged
    // again, but that nested run finds the text at the limit and does not cut again, so the
    // recursion ends after one step.
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
        // At most fifty characters, however they arrive.
        const QString text = m_field->toPlainText();
        if (text.size() > maxReasonLength) {
            QTextCursor cursor = m_field->textCursor();
            // Saved first, because setPlainText() moves the cursor to the start. With 50
            // characters present, typing one more at position 10 gives 51 characters and a cursor
            // at 11; the last character is dropped and the cursor returns to 11. A long paste that
            // ends at 80 puts it at 50.
            const int position = cursor.position();
            m_field->setPlainText(text.left(maxReasonLength));
            cursor = m_field->textCursor();
            cursor.setPosition(std::min(position, maxReasonLength));
            m_field->setTextCursor(cursor);
        }
        // Each edit withdraws the complaint about a blank reason; submit() raises it again if
        // needed.
        setError(false);
    });
    connect(cancel, &QPushButton::clicked, this, &BookingRejectDialog::cancelled);
    connect(reject, &QPushButton::clicked, this, &BookingRejectDialog::submit);
}

// Trims only the value it sends, not the text in the field. A reason of spaces counts as empty:
// the error appears, nothing is emitted and the dialog stays open, so submitted() always carries
// visible text.
void BookingRejectDialog::submit()
{
    const QString reason = m_field->toPlainText().trimmed();
    if (reason.isEmpty()) {
        setError(true);
        return;
    }
    Q_EMIT submitted(reason);
}

void BookingRejectDialog::setError(bool error)
{
    m_error->setVisible(error);
}

// Works like the schedule sheet's show(), with a second way out: Cancel dismisses the sheet, so it
// reaches the caller as no answer instead of an empty reason.
QCoro::Task<std::optional<QString>> BookingRejectDialog::show(QWidget *context, QString memberName)
{
    auto *dialog = new BookingRejectDialog(memberName);
    auto *sheet = new ModalSheet(context, dialog);
    connect(dialog, &BookingRejectDialog::submitted, sheet, [sheet](const QString &reason) { sheet->finish(reason); });
    connect(dialog, &BookingRejectDialog::cancelled, sheet, &ModalSheet::dismiss);
    const std::optional<QVariant> answer = co_await sheet->result();
    if (!answer)
        co_return std::nullopt;
    co_return answer->toString();
}
#include "moc_booking_dialogs.cpp"
