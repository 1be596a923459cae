/*
 * Two modal dialogs of the timetable settings, each with a static ask coroutine that shows it and
 * returns the answer. ask creates the dialog without a parent, hands it to a ModalSheet, connects
 * the dialog's signals to the sheet and suspends until the sheet has a result. The result travels
 * as an optional QVariant: empty becomes nullopt, otherwise it is converted back to the index or
 * the opacity. In the opacity dialog the slider drives m_opacity, and sync pushes that value to
 * the text, the preview and the tooltip.
 */
#include "ui/lesson_table/table_setting_dialogs.h"

#include "core/l10n/app_localizations.h"
#include "ui/dialog/choice_row.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/lesson_table/lesson_table_setting_logic.h"
#include "ui/lesson_table/table_setting_sheets.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/glyph_view.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {
constexpr int tableSettingDialogWidth = 360;
constexpr int dividerDialogContentWidth = 280;

// The returned row has no owner yet; the caller must add it to a layout. The glyph and the title
// belong to parent from the start.
QHBoxLayout *tableSettingDialogHeading(TableSettingGlyph::Shape icon, const QString &text,
                                       const QString &name, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new GlyphView(TableSettingGlyph::painter(icon), AppThemeColors::current().primary, 22, parent));
    auto *title = new QLabel(text, parent);
    title->setObjectName(name + QStringLiteral("Title"));
    AppTypography::setRole(title, TextRole::dialogTitle);
    row->addWidget(title, 1);
    return row;
}
} // namespace

TableSettingChoiceDialog::TableSettingChoiceDialog(TableSettingGlyph::Shape icon, const QString &title,
                                                   const QString &name, const QList<Option> &options,
                                                   int current, QWidget *parent)
    : DialogCard(name, tableSettingDialogWidth, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 22, 20, 20);
    layout->setSpacing(0);
    layout->addLayout(tableSettingDialogHeading(icon, title, name, this));
    layout->addSpacing(14);
    ChoiceRow::Style style;
    style.look = ChoiceRow::Look::tinted;
    // Signals carry the position in options, so the caller must keep its list in the same order. A
    // current outside the list, such as -1, leaves each row unmarked and selectable.
    for (int index = 0; index < options.size(); ++index) {
        auto *row = new ChoiceRow(options.at(index).title, options.at(index).subtitle, style, this);
        row->setObjectName(name + QStringLiteral("Option%1").arg(index));
        row->setChecked(index == current);
        // The current row stays marked: tapping it changes nothing.
        connect(row, &QAbstractButton::clicked, this, [this, row, index, current] {
            // A click on a checkable button can already have cleared its mark by the time clicked
            // is emitted, so the mark is put back.
            if (index == current) {
                row->setChecked(true);
                return;
            }
            Q_EMIT chosen(index);
        });
        // Gaps go between rows only: three options get two gaps.
        if (index > 0)
            layout->addSpacing(6);
        layout->addWidget(row);
    }
}

// The strings and the list are taken by value so that the coroutine holds its own copies while
// suspended; references could dangle by then.
QCoro::Task<std::optional<int>> TableSettingChoiceDialog::ask(QWidget *context, TableSettingGlyph::Shape icon,
                                                              QString title, QString name,
                                                              QList<Option> options, int current)
{
    auto *dialog = new TableSettingChoiceDialog(icon, title, name, options, current);
    auto *sheet = new ModalSheet(context, dialog);
    // With the sheet as context object the connection ends when the sheet is destroyed, so the
    // captured pointer is not used after that.
    connect(dialog, &TableSettingChoiceDialog::chosen, sheet, [sheet](int index) { sheet->finish(index); });
    // Testing the optional, not the number, keeps a dismissed sheet apart from choice 0.
    const std::optional<QVariant> value = co_await sheet->result();
    if (!value)
        co_return std::nullopt;
    co_return value->toInt();
}

DividerPreview::DividerPreview(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(42);
}

void DividerPreview::setLineColor(const QColor &color)
{
    // An unchanged colour costs no repaint, so sync may call this freely.
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void DividerPreview::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::of(this);
    QPainter p(this);
    p.fillRect(rect(), c.surface2);
    const qreal w = width();
    const qreal h = height();
    // The lines use the colour with its alpha, so they blend with the fill drawn just before; that
    // order has to stay. At a width of 280 the uprights fall at about 93.3 and 186.7.
    p.setPen(QPen(m_color, 1));
    p.drawLine(QPointF(w / 3, 0), QPointF(w / 3, h));
    p.drawLine(QPointF(2 * w / 3, 0), QPointF(2 * w / 3, h));
    p.drawLine(QPointF(0, h / 2), QPointF(w, h / 2));
    p.setBrush(Qt::NoBrush);
    // Insetting by half a pixel centres the one-pixel outline inside the widget; on the bare
    // rectangle half of it would be clipped.
    p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
}

// The opacity is clamped to 0 to 1 before anything reads it. The 40 added to the content width
// equals the left and right layout margins of 20, leaving 280 for the content.
DividerOpacityDialog::DividerOpacityDialog(double opacity, QWidget *parent)
    : DialogCard(QStringLiteral("dividerOpacityDialog"), dividerDialogContentWidth + 40, parent)
    , m_opacity(qBound(0.0, opacity, 1.0))
    , m_value(new QLabel(this))
    , m_preview(new DividerPreview(this))
    , m_slider(new QSlider(Qt::Horizontal, this))
{
    const AppThemeColors &c = AppThemeColors::current();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 22, 20, 20);
    layout->setSpacing(0);
    auto *title = new QLabel(QStringLiteral("课表分割线透明度"), this);
    title->setObjectName(QStringLiteral("dividerOpacityDialogTitle"));
    AppTypography::setRole(title, TextRole::dialogTitle);
    layout->addWidget(title);
    layout->addSpacing(16);
    m_value->setObjectName(QStringLiteral("dividerOpacityValue"));
    AppTypography::setRole(m_value, TextRole::body, TextTone::sub);
    layout->addWidget(m_value);
    layout->addSpacing(12);
    m_preview->setObjectName(QStringLiteral("dividerOpacityPreview"));
    layout->addWidget(m_preview);
    layout->addSpacing(14);
    m_slider->setObjectName(QStringLiteral("dividerOpacitySlider"));
    // The slider counts whole steps of 0.05, so 20 steps make 1.0 and a page step of 5 moves by
    // 0.25, the distance between two ticks.
    m_slider->setRange(0, 20);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(5);
    m_slider->setTickInterval(5);
    m_slider->setTickPosition(QSlider::TicksBelow);
    m_slider->setCursor(Qt::PointingHandCursor);
    // Rounds to the nearest step: 0.33 gives 6.6 and so step 7. valueChanged is not connected yet,
    // so m_opacity stays 0.33 until the slider moves.
    m_slider->setValue(qRound(m_opacity * 20));
    TableSettingSheet::styleSlider(m_slider);
    layout->addWidget(m_slider);
    auto *labels = new QHBoxLayout;
    // Five labels, 0 to 1, with a stretch between neighbours, so the first and last sit at the two
    // ends under the slider's range.
    for (int quarter = 0; quarter <= 4; ++quarter) {
        auto *label = new QLabel(QString::number(quarter * 0.25), this);
        AppTypography::setRole(label, TextRole::small, TextTone::sub);
        if (quarter > 0)
            labels->addStretch(1);
        labels->addWidget(label);
    }
    layout->addLayout(labels);
    layout->addSpacing(20);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto *cancel = DialogCard::button(QStringLiteral("取消"), c.surface, c.textSub, c.border, 44, this);
    cancel->setObjectName(QStringLiteral("dividerOpacityCancel"));
    auto *ok = DialogCard::button(QStringLiteral("确定"), c.primary, AppTheme::onPrimary(AppTheme::isDark()),
                                  QColor(), 44, this);
    ok->setObjectName(QStringLiteral("dividerOpacityOk"));
    ok->setDefault(true);
    buttons->addWidget(cancel, 1);
    buttons->addWidget(ok, 1);
    layout->addLayout(buttons);

    // Step 7 becomes 0.35. Dividing by 20.0 and not 20 avoids integer division.
    connect(m_slider, &QSlider::valueChanged, this, [this](int steps) {
        m_opacity = steps / 20.0;
        sync();
    });
    connect(cancel, &QPushButton::clicked, this, &DividerOpacityDialog::cancelled);
    // m_opacity is read at the click, so the signal carries the latest value and not the one at
    // construction.
    connect(ok, &QPushButton::clicked, this, [this] { Q_EMIT confirmed(m_opacity); });
    // Fills the text and the preview for the first time, as no slider signal has reached the
    // handler yet.
    sync();
}

// Call after each change of m_opacity. The alpha of the border colour is replaced, not multiplied,
// so 0 makes the preview lines invisible and 1 makes them solid.
void DividerOpacityDialog::sync()
{
    m_value->setText(QStringLiteral("当前透明度：") + LessonTableSettingLogic::opacityText(m_opacity));
    QColor line = AppThemeColors::current().border;
    line.setAlphaF(float(m_opacity));
    m_preview->setLineColor(line);
    m_slider->setToolTip(QString::number(m_opacity, 'f', 2));
}

QCoro::Task<std::optional<double>> DividerOpacityDialog::ask(QWidget *context, double opacity)
{
    auto *dialog = new DividerOpacityDialog(opacity);
    auto *sheet = new ModalSheet(context, dialog);
    connect(dialog, &DividerOpacityDialog::confirmed, sheet, [sheet](double value) { sheet->finish(value); });
    // Cancelling goes through dismiss, so it ends in the same empty result as closing the sheet.
    connect(dialog, &DividerOpacityDialog::cancelled, sheet, &ModalSheet::dismiss);
    const std::optional<QVariant> value = co_await sheet->result();
    if (!value)
        co_return std::nullopt;
    co_return value->toDouble();
}

#include "moc_table_setting_dialogs.cpp"
