/*
 * Asks for a new schedule's name and colour. The static ask shows the panel in a ModalSheet and
 * waits until the panel emits cancelled or submitted, or the sheet is dismissed in another way.
 * Inside the panel, m_colorIndex is the single record of the chosen colour, and applyColor spreads
 * it to the badge, the field's border and the swatches. A name and colour travel back through the
 * sheet as a two-element variant list, which ask unpacks into a Result.
 */
#include "ui/lesson_table/create_schedule_sheet.h"

#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/lesson_table/drawer_glyph.h"
#include "ui/widgets/sheet_parts.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"

#include <QAbstractButton>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int createScheduleSheetSheetWidth = 420;
constexpr int swatchSize = 34;
constexpr int createScheduleSheetBadgeSize = 56;

class ColorBadge : public QWidget {
public:
    explicit ColorBadge(QWidget *parent) : QWidget(parent) { setFixedSize(createScheduleSheetBadgeSize, createScheduleSheetBadgeSize); }
    // Recolours the badge and, if a drop shadow is attached, its shadow at 35% opacity. The shadow
    // is added by the sheet and not here, so the cast may give null.
    void setColor(const QColor &color)
    {
        m_color = color;
        if (auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(graphicsEffect()))
            shadow->setColor(SheetParts::withAlpha(color, 0.35));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 16, 16);
        p.fillPath(path, m_color);
        // A 24 px glyph placed at 16 sits in the middle of the 56 px badge: 16 + 24 + 16.
        DrawerGlyph::paint(p, QRectF(16, 16, 24, 24), DrawerGlyph::Shape::calendar, Qt::white, 2);
    }

private:
    QColor m_color;
};

class createScheduleSheetSwatch : public QAbstractButton {
public:
    createScheduleSheetSwatch(const QColor &color, QWidget *parent) : QAbstractButton(parent), m_color(color)
    {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        // Room for the white ring outside the circle.
        setFixedSize(swatchSize + 4, swatchSize + 4);
        setToolTip(color.name(QColor::HexRgb).toUpper());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppThemeColors &c = AppThemeColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF circle(2, 2, swatchSize, swatchSize);
        if (isChecked()) {
            p.setPen(QPen(Qt::white, 2));
            p.setBrush(Qt::NoBrush);
            // The two rings meet without overlapping. This one is centred 1 px outside the circle
            // and covers the outermost 2 px of the widget; the next is centred 1 px inside the
            // circle and covers the 2 px after that.
            p.drawEllipse(circle.adjusted(-1, -1, 1, 1));
            p.setPen(QPen(c.textPrimary, 2));
            p.setBrush(m_color);
            p.drawEllipse(circle.adjusted(1, 1, -1, -1));
            DrawerGlyph::paint(p, circle.adjusted(8, 8, -8, -8), DrawerGlyph::Shape::check, Qt::white, 2.6);
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(m_color);
            p.drawEllipse(circle);
        }
        if (hasFocus()) {
            p.setPen(QPen(c.primary, 1.5, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            // The inset is half the 1.5 px pen, which keeps the whole dotted line inside the
            // widget.
            p.drawEllipse(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
        }
    }

private:
    QColor m_color;
};
} // namespace

// Opaque ARGB values in the order of the swatches. The position in this list is what m_colorIndex
// and chooseColor use, so reordering it changes which colour an index means.
const QList<QRgb> &CreateScheduleSheet::colors()
{
    static const QList<QRgb> palette{0xFF2563EB, 0xFF0E8C7A, 0xFF7B4FE0, 0xFFC8497B,
                                     0xFFE67E22, 0xFFDC2626, 0xFF16A34A, 0xFF0EA5E9};
    return palette;
}

CreateScheduleSheet::CreateScheduleSheet(int colorIndex, QWidget *parent)
    : QWidget(parent)
    , m_colorIndex(qBound(0, colorIndex, int(colors().size()) - 1))
    , m_badge(new ColorBadge(this))
    , m_field(new QLineEdit(this))
{
    const AppThemeColors &c = AppThemeColors::current();
    const auto texts = L();
    setObjectName(QStringLiteral("createScheduleSheet"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 10, 20, 20);
    layout->setSpacing(0);
    layout->addWidget(SheetParts::handle(this), 0, Qt::AlignHCenter);
    layout->addSpacing(10);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(texts->scheduleCreateTitle(), this);
    AppTypography::setRole(title, TextRole::cardTitle, TextTone::primary);
    header->addWidget(title, 1);
    auto *cancel = new QPushButton(texts->actionCancel(), this);
    cancel->setObjectName(QStringLiteral("createScheduleCancel"));
    cancel->setCursor(Qt::PointingHandCursor);
    cancel->setProperty("role", QStringLiteral("textSub"));
    header->addWidget(cancel);
    layout->addLayout(header);
    layout->addSpacing(10);
    auto *divider = new QFrame(this);
    divider->setProperty("role", QStringLiteral("divider"));
    layout->addWidget(divider);
    layout->addSpacing(18);

    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(14);
    auto *shadow = new QGraphicsDropShadowEffect(m_badge);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 6);
    // The badge takes ownership of the effect. It has to be attached before applyColor runs at the
    // end, or the shadow would miss its first colour.
    m_badge->setGraphicsEffect(shadow);
    nameRow->addWidget(m_badge, 0, Qt::AlignTop);
    auto *nameColumn = new QVBoxLayout;
    nameColumn->setSpacing(6);
    auto *nameLabel = new QLabel(texts->scheduleNameLabel(), this);
    AppTypography::setRole(nameLabel, TextRole::caption, TextTone::sub);
    nameColumn->addWidget(nameLabel);
    m_field->setObjectName(QStringLiteral("createScheduleName"));
    AppTypography::setRole(m_field, TextRole::body);
    m_field->setPlaceholderText(texts->scheduleNameHint());
    nameColumn->addWidget(m_field);
    nameRow->addLayout(nameColumn, 1);
    layout->addLayout(nameRow);
    layout->addSpacing(20);

    auto *colorLabel = new QLabel(texts->scheduleLabelColor(), this);
    AppTypography::setRole(colorLabel, TextRole::caption, TextTone::sub);
    layout->addWidget(colorLabel);
    layout->addSpacing(10);
    auto *swatches = new QHBoxLayout;
    swatches->setSpacing(0);
    for (int index = 0; index < colors().size(); ++index) {
        auto *swatch = new createScheduleSheetSwatch(QColor::fromRgba(colors().at(index)), this);
        swatch->setObjectName(QStringLiteral("scheduleColor%1").arg(index));
        connect(swatch, &QAbstractButton::clicked, this, [this, index] { chooseColor(index); });
        // Stretches go only between swatches, seven for eight colours, so the first and last sit
        // flush with the sheet's margins.
        if (index > 0)
            swatches->addStretch(1);
        swatches->addWidget(swatch);
        m_swatches << swatch;
    }
    layout->addLayout(swatches);
    layout->addSpacing(24);

    m_create = SheetParts::button(texts->scheduleCreateBtn(), c.primary, QColor(Qt::white), this);
    m_create->setObjectName(QStringLiteral("createScheduleSubmit"));
    layout->addWidget(m_create);

    connect(cancel, &QPushButton::clicked, this, &CreateScheduleSheet::cancelled);
    connect(m_create, &QPushButton::clicked, this, &CreateScheduleSheet::submit);
    // Enter in the field takes the same path as the button, including the check for an empty name.
    connect(m_field, &QLineEdit::returnPressed, this, &CreateScheduleSheet::submit);
    // Needs the swatches and the shadow in place, so it comes after they are built.
    applyColor();
    // The panel is not on screen yet, so the focus is requested once control is back in the event
    // loop. With the field as context, the call is dropped if the field has gone by then.
    QTimer::singleShot(0, m_field, [field = m_field] { field->setFocus(); });
}

QSize CreateScheduleSheet::sizeHint() const
{
    return QSize(createScheduleSheetSheetWidth, layout()->sizeHint().height());
}

// An index outside the palette is ignored and the current colour stays, unlike in the constructor,
// which clamps it.
void CreateScheduleSheet::chooseColor(int index)
{
    if (index < 0 || index >= colors().size())
        return;
    m_colorIndex = index;
    applyColor();
}

void CreateScheduleSheet::applyColor()
{
    const AppThemeColors &c = AppThemeColors::current();
    const QColor color = QColor::fromRgba(colors().at(m_colorIndex));
    // The cast holds because the constructor creates m_badge as a ColorBadge.
    static_cast<ColorBadge *>(m_badge)->setColor(color);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: 1.5px solid %2;"
                                          " border-radius: 10px; padding: 10px 12px; }")
                               .arg(SheetParts::css(c.bg), SheetParts::css(color)));
    // The swatches are not in an exclusive group, so this loop keeps exactly one checked. It also
    // checks the current swatch again after a click on it has toggled it off. setChecked does not
    // emit clicked, so chooseColor is not entered again.
    for (int index = 0; index < m_swatches.size(); ++index)
        static_cast<QAbstractButton *>(m_swatches.at(index))->setChecked(index == m_colorIndex);
}

void CreateScheduleSheet::submit()
{
    if (m_submitting)
        return;
    const QString name = m_field->text().trimmed();
    // A name of spaces alone is trimmed to nothing and counts as empty. Without an overlay there
    // is no toast, but the field still gets the focus. m_submitting is not set yet, so the user
    // can try again.
    if (name.isEmpty()) {
        if (LoadingOverlay *overlay = LoadingOverlay::find())
            overlay->showToast(L()->scheduleNameRequired());
        m_field->setFocus();
        return;
    }
    // submit never clears this, so Enter followed by a click still emits submitted just once.
    m_submitting = true;
    m_create->setEnabled(false);
    Q_EMIT submitted(name, colors().at(m_colorIndex));
}

void CreateScheduleSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 20, 20);
    painter.fillPath(path, AppThemeColors::current().surface);
}

// Gives the trimmed name and the colour, or nullopt when the sheet ends without a submission.
QCoro::Task<std::optional<CreateScheduleSheet::Result>> CreateScheduleSheet::ask(QWidget *context)
{
    // bounded excludes its upper limit, so eight colours give an index from 0 to 7.
    const int colorIndex = int(QRandomGenerator::global()->bounded(int(colors().size())));
    auto *panel = new CreateScheduleSheet(colorIndex);
    auto *sheet = new ModalSheet(context, panel);
    connect(panel, &CreateScheduleSheet::cancelled, sheet, &ModalSheet::dismiss);
    // The sheet is the connection's context, so the handler cannot run after the sheet has been
    // destroyed.
    connect(panel, &CreateScheduleSheet::submitted, sheet, [sheet](const QString &name, QRgb color) {
        sheet->finish(QVariantList{name, quint32(color)});
    });
    const std::optional<QVariant> value = co_await sheet->result();
    if (!value)
        co_return std::nullopt;
    const QVariantList parts = value->toList();
    // Reads the list in the order in which the submitted handler packed it: the name first, then
    // the colour as an unsigned number.
    co_return Result{parts.value(0).toString(), QRgb(parts.value(1).toUInt())};
}
#include "moc_create_schedule_sheet.cpp"
