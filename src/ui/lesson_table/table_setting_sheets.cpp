/*
 * Bottom sheets that edit one timetable setting each, on a common base that supplies the surface,
 * the heading, an empty body and an apply button. A subclass fills body() in its constructor and
 * keeps the edited value in its controls or fields. Pressing the button only emits applyRequested;
 * the value stays in the sheet for the receiver to read. The frame, button, slider style and
 * surface are separate helpers that work on the widget they are given. The button and slider
 * helpers write the current theme's colours into style sheets when called, while the surface
 * colour is looked up at each paint.
 */
#include "ui/lesson_table/table_setting_sheets.h"

#include "core/bean/schedule/teacher_rest_time_entity.h"
#include "core/l10n/app_localizations.h"
#include "core/util/icu_date_format.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/glyph_view.h"
#include "ui/widgets/range_slider.h"
#include "ui/widgets/sheet_parts.h"

#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {
constexpr int tableSettingSheetWidth = 440;

// Adding seconds to midnight lets hour 24 work: it becomes 00:00 on the next day, where QTime(24,
// 0) would be invalid. The date itself does not matter, as only the time of day is formatted.
QDateTime tableSettingSheetHour(int hour)
{
    return QDateTime(QDate(2010, 1, 1), QTime(0, 0)).addSecs(qint64(hour) * 3600);
}
} // namespace

// The body is created empty with the stretch, so extra height goes to it and the button stays at
// the bottom. Subclass constructors run after this one and can rely on body() being there.
TableSettingSheet::TableSettingSheet(TableSettingGlyph::Shape icon, const QString &title,
                                     const QString &name, const QString &buttonText, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(name);
    QVBoxLayout *layout = frame(this, icon, title, name + QStringLiteral("Title"));
    layout->addSpacing(16);
    m_body = new QVBoxLayout;
    m_body->setSpacing(0);
    layout->addLayout(m_body, 1);
    layout->addSpacing(20);
    m_button = fullWidthButton(buttonText, this);
    m_button->setObjectName(name + QStringLiteral("Apply"));
    m_button->setDefault(true);
    layout->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, &TableSettingSheet::applyRequested);
}

QPushButton *TableSettingSheet::fullWidthButton(const QString &text, QWidget *parent)
{
    const AppThemeColors &c = AppThemeColors::current();
    const bool dark = AppTheme::isDark();
    auto *button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(48);
    AppTypography::setRole(button, TextRole::bodyStrong);
    // These rules have equal weight where they overlap, so the later one wins: the disabled
    // colours must stay after the hover rule. The focus border shows only while the focusVisible
    // property is true.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none;"
                                         " border-radius: 12px; padding: 0 8px; }"
                                         " QPushButton:hover { background: %3; }"
                                         " QPushButton:disabled { background: %4; color: %5; }"
                                         " QPushButton[focusVisible=\"true\"]:focus { border: 2px solid %6; }")
                              .arg(AppTheme::cssColor(c.primary), AppTheme::cssColor(AppTheme::onPrimary(dark)),
                                   AppTheme::cssColor(AppTheme::primaryHover(dark)), AppTheme::cssColor(c.border),
                                   AppTheme::cssColor(AppTheme::disabledText(dark)),
                                   AppTheme::cssColor(SheetParts::withAlpha(c.primary, 0.6))));
    return button;
}

// Shared by the sheets here and the opacity dialog. The colours are fixed at the time of the call.
void TableSettingSheet::styleSlider(QSlider *slider)
{
    const AppThemeColors &c = AppThemeColors::current();
    slider->setMinimumHeight(28);
    // The negative margin lets the handle stand out of the groove by 7 above and below: 4 + 7 + 7
    // = 18, its height. Without it the handle would be confined to the 4-pixel groove.
    slider->setStyleSheet(QStringLiteral("QSlider::groove:horizontal { height: 4px; border-radius: 2px; background: %1; }"
                                         " QSlider::sub-page:horizontal { height: 4px; border-radius: 2px; background: %2; }"
                                         " QSlider::handle:horizontal { width: 18px; height: 18px; margin: -7px 0;"
                                         " border-radius: 9px; background: %2; border: 2px solid %3; }"
                                         " QSlider::handle:horizontal:hover, QSlider[focusVisible=\"true\"]::handle:horizontal:focus {"
                                         " border-color: %4; }")
                              .arg(AppTheme::cssColor(SheetParts::withAlpha(c.primary, 0.22)), AppTheme::cssColor(c.primary),
                                   AppTheme::cssColor(c.surface), AppTheme::cssColor(AppTheme::focusRing(AppTheme::isDark()))));
}

// The width is fixed and the height follows the layout, so hiding or showing a part of the body
// changes the hint.
QSize TableSettingSheet::sizeHint() const
{
    return QSize(tableSettingSheetWidth, layout()->sizeHint().height());
}

// Installs a new layout on the sheet, which must not have one yet, and returns it for the caller
// to append to. An empty titleName leaves the heading unnamed, and trailing, when given, lands at
// the right edge because the heading takes the spare width.
QVBoxLayout *TableSettingSheet::frame(QWidget *sheet, TableSettingGlyph::Shape icon, const QString &title,
                                      const QString &titleName, QWidget *trailing)
{
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(20, 10, 20, 20);
    layout->setSpacing(0);
    layout->addWidget(SheetParts::handle(sheet), 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new GlyphView(TableSettingGlyph::painter(icon), AppThemeColors::current().primary, 22, sheet));
    auto *heading = new QLabel(title, sheet);
    if (!titleName.isEmpty())
        heading->setObjectName(titleName);
    AppTypography::setRole(heading, TextRole::sheetTitle);
    header->addWidget(heading, 1);
    if (trailing)
        header->addWidget(trailing);
    layout->addLayout(header);
    return layout;
}

// Fills the whole rectangle with all four corners rounded by 20. Antialiasing smooths the curves.
void TableSettingSheet::paintSurface(QWidget *sheet)
{
    QPainter painter(sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(sheet->rect()), 20, 20);
    painter.fillPath(path, AppThemeColors::of(sheet).surface);
}

void TableSettingSheet::paintEvent(QPaintEvent *)
{
    paintSurface(this);
}

// Picks a start and an end hour from 0 to 24, with a minimum gap of 1. The slider alone holds the
// two values, and the getters read them from it.
DayHoursSheet::DayHoursSheet(int startHour, int endHour, QWidget *parent)
    : TableSettingSheet(TableSettingGlyph::Shape::clock, L()->tableSettingSetDayTimeTitle(),
                        QStringLiteral("dayHoursSheet"), L()->tableSettingApply(), parent)
    , m_slider(new RangeSlider(this))
{
    const QString locale = L()->localeName();
    m_slider->setObjectName(QStringLiteral("dayHoursSlider"));
    m_slider->setRange(0, 24);
    m_slider->setMinimumGap(1);
    m_slider->setTickInterval(6);
    // The formatters run long after this constructor, so they capture the locale name by value. In
    // English, hour 18 reads "6 PM" here and "6:00 PM" in the tooltip, and both 0 and 24 read as
    // 12 AM.
    m_slider->setTickLabel([locale](int hour) {
        return IcuDateFormat::formatPattern(tableSettingSheetHour(hour), QStringLiteral("h a"), locale);
    });
    m_slider->setToolTipText([locale](int hour) {
        return IcuDateFormat::formatPattern(tableSettingSheetHour(hour), QStringLiteral("h:mm a"), locale);
    });
    m_slider->setValues(startHour, endHour);
    body()->addSpacing(16);
    body()->addWidget(m_slider);
    body()->addSpacing(16);
}

int DayHoursSheet::startHour() const
{
    return m_slider->lower();
}

int DayHoursSheet::endHour() const
{
    return m_slider->upper();
}

// The height label and the slider are children of m_custom, so hiding it hides them together.
// m_custom must be declared before them in the class, because members are initialised in
// declaration order.
CellHeightSheet::CellHeightSheet(bool autoFill, double height, QWidget *parent)
    : TableSettingSheet(TableSettingGlyph::Shape::height, L()->tableSettingSetHeightTitle(),
                        QStringLiteral("cellHeightSheet"), L()->tableSettingApply(), parent)
    , m_autoFill(autoFill)
    , m_height(height)
    , m_box(new QCheckBox(this))
    , m_custom(new QWidget(this))
    , m_value(new QLabel(m_custom))
    , m_slider(new QSlider(Qt::Horizontal, m_custom))
{
    const auto t = L();
    m_box->setText(t->tableSettingAutoFill());
    m_box->setObjectName(QStringLiteral("cellHeightAutoFill"));
    m_box->setChecked(autoFill);
    m_box->setCursor(Qt::PointingHandCursor);
    AppTypography::setRole(m_box, TextRole::bodyMedium);
    body()->addWidget(m_box);
    auto *desc = new QLabel(t->tableSettingAutoFitDesc(), this);
    AppTypography::setRole(desc, TextRole::caption, TextTone::sub);
    // Under the title, past the box and its spacing.
    desc->setContentsMargins(30, 2, 0, 0);
    body()->addWidget(desc);

    auto *custom = new QVBoxLayout(m_custom);
    custom->setContentsMargins(0, 18, 0, 0);
    custom->setSpacing(10);
    m_value->setObjectName(QStringLiteral("cellHeightValue"));
    AppTypography::setRole(m_value, TextRole::body, TextTone::sub);
    custom->addWidget(m_value);
    m_slider->setObjectName(QStringLiteral("cellHeightSlider"));
    m_slider->setRange(10, 110);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(10);
    m_slider->setTickInterval(20);
    m_slider->setTickPosition(QSlider::TicksBelow);
    // The slider holds whole numbers from 10 to 110: a height of 62.5 puts it at 62 and one of 130
    // at 110. As valueChanged is connected further down, m_height keeps the number passed in until
    // the slider moves.
    m_slider->setValue(qBound(10, int(height), 110));
    m_slider->setCursor(Qt::PointingHandCursor);
    styleSlider(m_slider);
    custom->addWidget(m_slider);
    auto *labels = new QHBoxLayout;
    // Six labels, 10 to 110 in steps of 20, matching the tick interval; the stretches between them
    // spread them over the width.
    for (int value = 10; value <= 110; value += 20) {
        auto *label = new QLabel(QString::number(value), m_custom);
        AppTypography::setRole(label, TextRole::small, TextTone::sub);
        if (value > 10)
            labels->addStretch(1);
        labels->addWidget(label);
    }
    custom->addLayout(labels);
    body()->addWidget(m_custom);

    // Only the flag changes here. m_height is left alone, so unticking the box brings back the
    // height chosen before.
    connect(m_box, &QCheckBox::toggled, this, [this](bool on) {
        m_autoFill = on;
        sync();
    });
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        m_height = value;
        m_slider->setToolTip(QString::number(value));
        sync();
    });
    // Sets the initial visibility and text, since the handlers have not run for the starting
    // values.
    sync();
}

// Call after each change of m_autoFill or m_height. Showing or hiding the custom part alters the
// size hint, and updateGeometry tells the parent's layout to ask for it again.
void CellHeightSheet::sync()
{
    m_custom->setVisible(!m_autoFill);
    m_value->setText(L()->tableSettingCustomHeight(int(m_height)));
    updateGeometry();
}

// Works on its own copy of the list. Entries outside 1 to 7 get no box and stay in the list
// untouched.
RestDaysSheet::RestDaysSheet(const QList<int> &days, QWidget *parent)
    : TableSettingSheet(TableSettingGlyph::Shape::weekend, L()->tableSettingRestDaysTitle(),
                        QStringLiteral("restDaysSheet"), L()->tableSettingApply(), parent)
    , m_days(days)
{
    for (int day = 1; day <= 7; ++day) {
        // The temporary entity serves only to turn the weekday number into its label.
        auto *box = new QCheckBox(TeacherRestTimeEntity{.weekday = day}.weekdayLabel(), this);
        box->setObjectName(QStringLiteral("restDay%1").arg(day));
        box->setChecked(m_days.contains(day));
        box->setCursor(Qt::PointingHandCursor);
        box->setMinimumHeight(44);
        AppTypography::setRole(box, TextRole::bodyMedium);
        box->setStyleSheet(QStringLiteral("QCheckBox:checked { color: %1; }")
                               .arg(AppTheme::cssColor(AppThemeColors::current().primary)));
        // Connected after setChecked, so the initial marks do not run the handler. The day is
        // captured by value because the loop variable is gone when a box is toggled.
        connect(box, &QCheckBox::toggled, this, [this, day](bool on) {
            // The check prevents duplicates, and removeAll also drops repeats that came in with
            // the list. New days go to the end, so the list follows the order of the taps: from 6,
            // 7, unticking and reticking 6 gives 7, 6.
            if (on && !m_days.contains(day))
                m_days.append(day);
            else if (!on)
                m_days.removeAll(day);
        });
        body()->addWidget(box);
    }
}

#include "moc_table_setting_sheets.cpp"
