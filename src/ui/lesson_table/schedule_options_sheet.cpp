/*
 * Builds a small panel of action rows and runs it in a modal sheet until a row is clicked or the
 * sheet is dismissed. Each row emits chosen with its action, choose passes that to the sheet as
 * its result, and the waiting coroutine turns the result back into an Action. The panel carries
 * out no rename or deletion; the caller does so with the answer.
 */
#include "ui/lesson_table/schedule_options_sheet.h"

#include "core/l10n/app_localizations.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/lesson_table/drawer_glyph.h"
#include "ui/widgets/sheet_parts.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/elided_label.h"

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int scheduleOptionsSheetSheetWidth = 360;
const QColor deleteRed = QColor::fromRgb(0xEF, 0x53, 0x50);

// Makes one full-width row whose icon and text share the same ink. The icon is rendered at the
// parent's pixel ratio, as the new row is not on screen yet.
QPushButton *optionRow(const QString &name, DrawerGlyph::Shape glyph, const QString &text,
                       const QColor &ink, QWidget *parent)
{
    const AppThemeColors &c = AppThemeColors::current();
    auto *row = new QPushButton(text, parent);
    row->setObjectName(name);
    row->setCursor(Qt::PointingHandCursor);
    row->setIcon(DrawerGlyph::pixmap(glyph, ink, 20, parent->devicePixelRatioF()));
    row->setIconSize(QSize(20, 20));
    row->setMinimumHeight(48);
    AppTypography::setRole(row, TextRole::body);
    // A focused row gets the hover background only while its focusVisible property is true as
    // well.
    row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0 12px; border: none;"
                                      " border-radius: 10px; background: transparent; color: %1; }"
                                      " QPushButton:hover, QPushButton[focusVisible=\"true\"]:focus { background: %2; }")
                           .arg(SheetParts::css(ink), SheetParts::css(c.surface2)));
    return row;
}
} // namespace

ScheduleOptionsSheet::ScheduleOptionsSheet(const QString &displayName, bool canDelete, QWidget *parent)
    : QWidget(parent)
{
    const AppThemeColors &c = AppThemeColors::current();
    setObjectName(QStringLiteral("scheduleOptionsSheet"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 14);
    layout->setSpacing(4);
    layout->addWidget(SheetParts::handle(this), 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    auto *title = new ElidedLabel(displayName, this);
    title->setObjectName(QStringLiteral("scheduleOptionsTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setContentsMargins(12, 0, 12, 0);
    AppTypography::setRole(title, TextRole::sheetTitle, TextTone::primary);
    layout->addWidget(title);
    layout->addSpacing(8);

    const auto texts = L();
    auto *rename = optionRow(QStringLiteral("scheduleRenameRow"), DrawerGlyph::Shape::pencil,
                             texts->scheduleRename(), c.textPrimary, this);
    connect(rename, &QPushButton::clicked, this, [this] { Q_EMIT chosen(Action::rename); });
    layout->addWidget(rename);
    // Without permission to delete the row is not created at all, so remove can't be chosen.
    if (canDelete) {
        auto *remove = optionRow(QStringLiteral("scheduleDeleteRow"), DrawerGlyph::Shape::bin,
                                 texts->actionDelete(), deleteRed, this);
        connect(remove, &QPushButton::clicked, this, [this] { Q_EMIT chosen(Action::remove); });
        layout->addWidget(remove);
    }
}

// The width is fixed while the height follows the layout, so the sheet is shorter when there is no
// delete row.
QSize ScheduleOptionsSheet::sizeHint() const
{
    return QSize(scheduleOptionsSheetSheetWidth, layout()->sizeHint().height());
}

void ScheduleOptionsSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 16, 16);
    painter.fillPath(path, AppThemeColors::current().surface);
}

// The name comes by value because a coroutine's frame keeps its own copy of such a parameter,
// whereas a reference could outlive the caller's string.
QCoro::Task<std::optional<ScheduleOptionsSheet::Action>>
ScheduleOptionsSheet::choose(QWidget *context, QString displayName, bool canDelete)
{
    auto *panel = new ScheduleOptionsSheet(displayName, canDelete);
    auto *sheet = new ModalSheet(context, panel);
    // The action crosses the sheet as an int: remove goes in as 1 and is cast back below. The
    // sheet is the connection's context, so the connection ends with it.
    connect(panel, &ScheduleOptionsSheet::chosen, sheet,
            [sheet](Action action) { sheet->finish(int(action)); });
    const std::optional<QVariant> value = co_await sheet->result();
    // Dismissal is told by the missing value, not by the number, since rename is 0 and a valid
    // answer.
    if (!value)
        co_return std::nullopt;
    co_return Action(value->toInt());
}
#include "moc_schedule_options_sheet.cpp"
