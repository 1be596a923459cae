#include "ui/lesson_table/schedule_delete_dialog.h"

#include "core/l10n/app_localizations.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/lesson_table/drawer_glyph.h"
#include "ui/widgets/sheet_parts.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int scheduleDeleteDialogDialogWidth = 360;
const QColor binRed = QColor::fromRgb(0xDC, 0x26, 0x26);
const QColor binCircle = QColor::fromRgb(0xFB, 0xE5, 0xE5);

class BinBadge : public QWidget {
public:
    explicit BinBadge(QWidget *parent) : QWidget(parent) { setFixedSize(52, 52); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(binCircle);
        p.drawEllipse(rect());
        DrawerGlyph::paint(p, QRectF(14, 14, 24, 24), DrawerGlyph::Shape::bin, binRed, 2);
    }
};

QString bold(const QString &text)
{
    return QStringLiteral("<b>") + text.toHtmlEscaped() + QStringLiteral("</b>");
}
} // namespace

ScheduleDeleteDialog::ScheduleDeleteDialog(const QString &displayName, QWidget *parent)
    : QWidget(parent)
{
    const AppThemeColors &c = AppThemeColors::current();
    const auto texts = L();
    setObjectName(QStringLiteral("scheduleDeleteDialog"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 24, 22, 18);
    layout->setSpacing(0);
    layout->addWidget(new BinBadge(this), 0, Qt::AlignHCenter);
    layout->addSpacing(14);

    auto *title = new QLabel(texts->scheduleDeleteTitle(displayName), this);
    title->setObjectName(QStringLiteral("scheduleDeleteTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    title->setAlignment(Qt::AlignCenter);
    AppTypography::setRole(title, TextRole::alertTitle, TextTone::primary);
    layout->addWidget(title);
    layout->addSpacing(10);

    auto *description = new QLabel(this);
    description->setObjectName(QStringLiteral("scheduleDeleteDescription"));
    description->setTextFormat(Qt::RichText);
    description->setWordWrap(true);
    description->setText(texts->scheduleDeleteDesc1().toHtmlEscaped() + bold(texts->scheduleDeleteRecords())
                         + texts->scheduleDeleteDesc2().toHtmlEscaped()
                         + bold(texts->scheduleDeleteHoursUnaffected()));
    AppTypography::setRole(description, TextRole::caption, TextTone::sub);
    layout->addWidget(description);
    layout->addSpacing(14);

    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("scheduleDeleteHoursBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#scheduleDeleteHoursBox { background: %1; border-radius: 10px; }")
                           .arg(SheetParts::css(c.surface2)));
    auto *boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(14, 10, 14, 10);
    auto *boxText = new QVBoxLayout;
    boxText->setSpacing(2);
    auto *label = new QLabel(texts->scheduleDeleteHoursLabel(), box);
    AppTypography::setRole(label, TextRole::captionStrong, TextTone::primary);
    auto *detail = new QLabel(texts->scheduleDeleteHoursDesc(), box);
    AppTypography::setRole(detail, TextRole::small, TextTone::sub);
    boxText->addWidget(label);
    boxText->addWidget(detail);
    boxRow->addLayout(boxText, 1);
    auto *status = new QLabel(texts->scheduleDeleteHoursStatus(), box);
    status->setObjectName(QStringLiteral("scheduleDeleteHoursStatus"));
    AppTypography::setRole(status, TextRole::captionBold, TextTone::success);
    boxRow->addWidget(status);
    layout->addWidget(box);
    layout->addSpacing(18);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto *cancel = SheetParts::button(texts->actionCancel(), c.primary, QColor(Qt::white), this);
    cancel->setObjectName(QStringLiteral("scheduleDeleteCancel"));
    cancel->setDefault(true);
    auto *remove = SheetParts::button(texts->actionDelete(), QColor(), binRed, this);
    remove->setObjectName(QStringLiteral("scheduleDeleteConfirm"));
    buttons->addWidget(cancel, 1);
    buttons->addWidget(remove, 1);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, [this] { Q_EMIT answered(false); });
    connect(remove, &QPushButton::clicked, this, [this] { Q_EMIT answered(true); });
}

QSize ScheduleDeleteDialog::sizeHint() const
{
    return QSize(scheduleDeleteDialogDialogWidth, layout()->heightForWidth(scheduleDeleteDialogDialogWidth));
}

void ScheduleDeleteDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 16, 16);
    painter.fillPath(path, AppThemeColors::current().surface);
}

QCoro::Task<bool> ScheduleDeleteDialog::confirm(QWidget *context, QString displayName)
{
    auto *dialog = new ScheduleDeleteDialog(displayName);
    auto *sheet = new ModalSheet(context, dialog);
    connect(dialog, &ScheduleDeleteDialog::answered, sheet,
            [sheet](bool remove) { sheet->finish(remove); });
    const std::optional<QVariant> value = co_await sheet->result();
    co_return value && value->toBool();
}
#include "moc_schedule_delete_dialog.cpp"
