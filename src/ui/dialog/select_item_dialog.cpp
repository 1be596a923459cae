/*
 * Shows a list of radio rows on a rounded card and reports the row picked. The static pick()
 * builds the dialog, places it in a ModalSheet and suspends; the picked signal finishes the sheet
 * with the row's index. There is no confirm button, so one click on another row both chooses and
 * closes.
 */
#include "ui/dialog/select_item_dialog.h"

#include "ui/dialog/modal_sheet.h"
#include "ui/theme/app_theme_colors.h"

#include <QButtonGroup>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
constexpr int selectItemDialogDialogWidth = 300;
}

// A currentIndex that matches no row, such as -1, leaves all rows unchecked, and then a click on
// any row is reported.
SelectItemDialog::SelectItemDialog(const QStringList &texts, int currentIndex, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("selectItemDialog"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 10, 0, 10);
    layout->setSpacing(0);
    auto *group = new QButtonGroup(this);
    for (int index = 0; index < texts.size(); ++index) {
        auto *row = new QRadioButton(texts.at(index), this);
        row->setObjectName(QStringLiteral("selectItem%1").arg(index));
        row->setChecked(index == currentIndex);
        // The position doubles as the button's id in the group, so idClicked delivers the index
        // into texts directly.
        group->addButton(row, index);
        layout->addWidget(row);
    }
    // Choosing the current row changes nothing and keeps the dialog open.
    connect(group, &QButtonGroup::idClicked, this, [this, currentIndex](int index) {
        if (index != currentIndex)
            Q_EMIT picked(index);
    });
}

QSize SelectItemDialog::sizeHint() const
{
    // Fixed width; the height grows with the number of rows through the layout.
    return QSize(selectItemDialogDialogWidth, QWidget::sizeHint().height());
}

void SelectItemDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 16, 16);
    painter.fillPath(path, AppThemeColors::current().surface);
}

QCoro::Task<std::optional<int>> SelectItemDialog::pick(QWidget *context, QStringList texts,
                                                       int currentIndex)
{
    auto *dialog = new SelectItemDialog(texts, currentIndex);
    auto *sheet = new ModalSheet(context, dialog);
    // The index travels as an int inside a QVariant and is read back with toInt() below, so row 0
    // stays distinct from a dismissal, which has no value at all.
    connect(dialog, &SelectItemDialog::picked, sheet, [sheet](int index) { sheet->finish(index); });
    const std::optional<QVariant> value = co_await sheet->result();
    if (!value)
        co_return std::nullopt;
    co_return value->toInt();
}
#include "moc_select_item_dialog.cpp"
