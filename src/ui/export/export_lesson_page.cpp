/*
 * Shows a page for choosing which of a student's lesson records to export, and starts the Excel or
 * image export. The constructor builds the widgets once; after that the logic object holds the
 * state. Taps and dialogs call the logic, its changed signal runs refresh, and refresh rewrites
 * the widgets from the logic and rebuilds the record cards. The date, custom-count and share
 * dialogs are coroutines that wait on a modal sheet, so the page may be gone when the first two
 * resume. The logic is also registered in the service locator, and release takes it out when the
 * page closes or is destroyed.
 */
#include "ui/export/export_lesson_page.h"

#include "core/app/service_locator.h"
#include "core/l10n/app_localizations.h"
#include "ui/debug/debug_snack_bar.h"
#include "ui/dialog/dialog_card.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/export/export_lesson_logic.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/bar_surface.h"
#include "ui/widgets/date_range_picker.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/sheet_parts.h"
#include "ui/widgets/tap_area.h"
#include "ui/widgets/toggle_switch.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// A colour at an opacity laid over the surface, as one solid colour.
QColor exportLessonSoft(const QColor &color, const QColor &surface)
{
    // The result is 16% colour and 84% surface per channel, with full alpha: a channel of 0.2 over
    // a surface of 1.0 gives 0.2 * 0.16 + 1.0 * 0.84 = 0.872.
    const double a = 0.16;
    return QColor::fromRgbF(float(color.redF() * a + surface.redF() * (1 - a)),
        float(color.greenF() * a + surface.greenF() * (1 - a)), float(color.blueF() * a + surface.blueF() * (1 - a)));
}

// Returns a label without a parent; the layout it is added to gives it one. The object name is set
// only when one is passed.
QLabel *exportLessonLabel(const QString &text, TextRole role, TextTone tone, const QString &name = {})
{
    auto *label = new QLabel(text);
    // Student names, titles and reasons are data, so markup in them must appear as typed instead
    // of being rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    if (!name.isEmpty())
        label->setObjectName(name);
    AppTypography::setRole(label, role, tone);
    return label;
}

// Like exportLessonLabel, but with an exact colour in place of a text tone. The colour is written
// into the label's own style sheet, so it stays as it was when the label was built.
QLabel *exportLessonInk(const QString &text, TextRole role, const QColor &ink, const QString &name)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(name);
    AppTypography::setRole(label, role);
    // Written as a complete QLabel block so that callers can append another one. With equal
    // selectors the later rule wins, so an appended background replaces the transparent one while
    // the text colour stays.
    label->setStyleSheet(QStringLiteral("QLabel{color:%1;background:transparent;}").arg(SheetParts::css(ink)));
    return label;
}

// A full-width surface card with a thin outline.
QFrame *exportLessonCard(const QString &name)
{
    auto *card = new QFrame;
    card->setObjectName(name);
    AppTheme::setLook(card, Look::card);
    return card;
}

// The selection ring of an option row.
class ExportLessonRing : public QWidget {
public:
    explicit ExportLessonRing(QWidget *parent = nullptr) : QWidget(parent) { setFixedSize(20, 20); }
    void setSelected(bool selected)
    {
        m_selected = selected;
        // Painting happens later from m_selected, so the flag has to be set before the repaint is
        // asked for.
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppThemeColors &c = AppThemeColors::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The selected look comes from a thicker pen alone; there is no separate dot. The 6 px
        // stroke leaves a small hole in the middle.
        const qreal width = m_selected ? 6 : 1.5;
        painter.setPen(QPen(m_selected ? c.primary : c.border, width));
        painter.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so the ellipse is inset by half the stroke plus 1 px. In
        // the 20 px square, width 6 gives an inset of 4 and an ellipse 12 across; width 1.5 gives
        // 1.75 and 16.5. Both have an outer diameter of 18, so the ring does not change size when
        // selected.
        painter.drawEllipse(QRectF(rect()).adjusted(width / 2 + 1, width / 2 + 1, -width / 2 - 1, -width / 2 - 1));
    }

private:
    bool m_selected = false;
};

// One way of choosing the records, tappable across its width.
class ExportLessonOptionRow : public TapArea {
public:
    // Lays out the ring, the label over its subtitle, and the chevron. The subtitle starts empty
    // and takes the row's name plus "Subtitle"; the page fills it and decides when it shows.
    ExportLessonOptionRow(const QString &label, const QString &name, QWidget *parent = nullptr)
        : TapArea(parent)
    {
        setObjectName(name);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 10, 8, 10);
        row->setSpacing(12);
        ring = new ExportLessonRing(this);
        row->addWidget(ring);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(exportLessonLabel(label, TextRole::bodyMedium, TextTone::primary));
        subtitle = exportLessonLabel(QString(), TextRole::caption, TextTone::mute, name + QStringLiteral("Subtitle"));
        texts->addWidget(subtitle);
        // The stretch gives the spare width to the texts, which pushes the chevron to the right
        // edge.
        row->addLayout(texts, 1);
        chevron = exportLessonLabel(QStringLiteral("›"), TextRole::bodyLarge, TextTone::mute);
        row->addWidget(chevron);
    }

    // Public because the page drives these parts directly: it selects the ring and shows, hides or
    // fills the labels. The row owns them as child widgets.
    ExportLessonRing *ring;
    QLabel *subtitle;
    QLabel *chevron;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintInteraction(painter, QRectF(rect()).adjusted(1, 1, -1, -1), 8, AppThemeColors::of(this).surface2);
    }
};

// Builds the sheet from the theme colours current at the call. The unselected border has the
// colour of the fill instead of being left out, so a chip keeps its size when it is selected.
QString exportLessonChipStyle(bool selected)
{
    const AppThemeColors &c = AppThemeColors::current();
    return QStringLiteral("QPushButton{background:%1;color:%2;border:1px solid %3;border-radius:14px;padding:4px 12px;}"
                          "QPushButton[focusVisible=\"true\"]:focus{border:2px solid %4;}")
        .arg(SheetParts::css(selected ? c.primarySoft : c.surface2), SheetParts::css(selected ? c.primary : c.textSub),
            SheetParts::css(selected ? c.primary : c.surface2), SheetParts::css(AppTheme::focusRing(AppTheme::isDark())));
}

// The chip comes back without colours or text; the constructor or refresh sets the text, and
// refresh applies exportLessonChipStyle.
QPushButton *exportLessonChip(const QString &name, QWidget *parent)
{
    auto *chip = new QPushButton(parent);
    chip->setObjectName(name);
    chip->setCursor(Qt::PointingHandCursor);
    AppTypography::setRole(chip, TextRole::label);
    return chip;
}

// A figure over its label on a tinted ground.
QWidget *exportLessonStat(const QString &label, const QColor &ink, const QColor &fill, const QString &name,
    QLabel **value)
{
    auto *block = new QFrame;
    block->setObjectName(name + QStringLiteral("Block"));
    // The selector names this one block because QLabel is itself a QFrame: a plain QFrame rule
    // would also give the two labels inside the tinted, rounded ground.
    block->setStyleSheet(QStringLiteral("QFrame#%1{background:%2;border-radius:10px;}")
            .arg(block->objectName(), SheetParts::css(fill)));
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(8, 10, 8, 10);
    column->setSpacing(2);
    *value = exportLessonInk(QStringLiteral("0"), TextRole::figureHeavy, ink, name);
    (*value)->setAlignment(Qt::AlignCenter);
    // The block owns the figure label, while the caller keeps the pointer handed out through value
    // so that refresh can write the number.
    column->addWidget(*value);
    QLabel *caption = exportLessonLabel(label, TextRole::small, TextTone::mute);
    caption->setAlignment(Qt::AlignCenter);
    column->addWidget(caption);
    return block;
}

// Builds one card as a snapshot of the record; it is never updated, as refreshRecords makes new
// cards instead. The position is the number shown, counted from 1.
QWidget *exportLessonRecordCard(const LessonRecordEntity &record, int position)
{
    const AppThemeColors &c = AppThemeColors::current();
    const auto l = L();
    QFrame *card = exportLessonCard(QStringLiteral("exportLessonRecord"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);

    auto *first = new QHBoxLayout;
    first->setSpacing(8);
    QLabel *index = exportLessonInk(QString::number(position), TextRole::smallBold, c.primary,
        QStringLiteral("exportLessonRecordIndex"));
    index->setAlignment(Qt::AlignCenter);
    // A minimum and not a fixed size, so the square can widen for numbers of several digits.
    index->setMinimumSize(22, 22);
    index->setStyleSheet(index->styleSheet()
        + QStringLiteral("QLabel{background:%1;border-radius:4px;padding:0 4px;}").arg(SheetParts::css(c.primarySoft)));
    first->addWidget(index);
    // Only an absent title gets the substitute text; one that is present but empty is shown as it
    // is.
    auto *title = new ElidedLabel(record.title ? *record.title : l->excelNoTitle());
    title->setObjectName(QStringLiteral("exportLessonRecordTitle"));
    AppTypography::setRole(title, TextRole::bodyStrong, TextTone::primary);
    first->addWidget(title, 1);
    // Exactly 1 means signed in here; every other state gets the not-signed badge, zero hours and
    // possibly a reason.
    const bool isSigned = record.state == 1;
    const QColor badgeInk = isSigned ? c.success : c.warn;
    QLabel *badge = exportLessonInk(isSigned ? l->posterSignedIn() : l->posterNotSignedIn(), TextRole::smallBold,
        badgeInk, QStringLiteral("exportLessonRecordBadge"));
    badge->setStyleSheet(badge->styleSheet()
        + QStringLiteral("QLabel{background:%1;border-radius:4px;padding:2px 8px;}")
              .arg(SheetParts::css(exportLessonSoft(badgeInk, c.surface))));
    first->addWidget(badge);
    column->addLayout(first);

    // The row needs both ends of the lesson. When either is missing, the hours are left out too,
    // because they share this row.
    if (record.startTime && record.endTime) {
        auto *second = new QHBoxLayout;
        second->setSpacing(6);
        second->addWidget(exportLessonLabel(QStringLiteral("🕒"), TextRole::caption, TextTone::sub));
        second->addWidget(exportLessonLabel(record.getLessonRecordTimeStr(), TextRole::caption, TextTone::sub,
                              QStringLiteral("exportLessonRecordTime")),
            1);
        // A signed lesson shows the period text for a subscription, otherwise the hours it used,
        // with "0" when reduceHour tests false. An unsigned lesson shows the zero-hours text
        // whatever its reduceHour holds.
        if (isSigned)
            second->addWidget(exportLessonLabel(
                record.isSubscription()
                    ? l->subPeriodDefault()
                    : l->excelHoursValue(record.reduceHour ? record.reduceHourText() : QStringLiteral("0")),
                TextRole::captionBold, TextTone::success, QStringLiteral("exportLessonRecordHours")));
        else
            second->addWidget(exportLessonLabel(l->excelHoursZero(), TextRole::captionBold, TextTone::mute,
                QStringLiteral("exportLessonRecordHours")));
        column->addLayout(second);
    }
    // The order of the tests matters: the reason is dereferenced only after it is known to be
    // present. Signed records show no reason even if they carry one.
    if (!isSigned && record.reason && !record.reason->isEmpty()) {
        auto *reason = new ElidedLabel(l->posterReason(*record.reason));
        reason->setObjectName(QStringLiteral("exportLessonRecordReason"));
        AppTypography::setRole(reason, TextRole::caption, TextTone::warn);
        column->addWidget(reason);
    }
    return card;
}

// Cancel and the default OK sharing a row, named name + "Cancel" and name + "Ok".
DialogCard::CancelOkRow exportLessonDialogButtons(const QString &name, const QString &okText, const QColor &cancelInk,
    const QColor &cancelOutline, QWidget *card)
{
    const AppThemeColors &c = AppThemeColors::current();
    // This layout has no parent yet, so the caller must add it to the card's column. The buttons
    // already belong to the card.
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    QPushButton *cancel = DialogCard::button(L()->actionCancel(), c.surface, cancelInk, cancelOutline, 40, card);
    cancel->setObjectName(name + QStringLiteral("Cancel"));
    QPushButton *ok = DialogCard::button(okText, c.primary, AppTheme::onPrimary(AppTheme::isDark()), QColor(), 40, card);
    ok->setObjectName(name + QStringLiteral("Ok"));
    ok->setDefault(true);
    // Equal stretch on both buttons makes them share the row evenly.
    buttons->addWidget(cancel, 1);
    buttons->addWidget(ok, 1);
    return {buttons, cancel, ok};
}

QFrame *exportLessonDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    AppTheme::setLook(line, Look::divider);
    line->setFixedHeight(1);
    return line;
}
} // namespace

// The order matters in three places: the logic is registered first, the signals are connected
// before onInit starts the first load, and a closing refresh draws the initial state.
ExportLessonPage::ExportLessonPage(const QVariantMap &arguments, QWidget *parent)
    : Page(parent)
    , m_logic(std::make_shared<ExportLessonLogic>())
{
    setObjectName(QStringLiteral("exportLessonPage"));
    AppTheme::setLook(this, Look::page);
    // From here until release, locating an ExportLessonLogic finds this page's object. The page
    // holds its own shared pointer as well, so removing the registration does not end the logic
    // while the page lives.
    ServiceLocator::instance().put(m_logic);
    const auto texts = L();
    const AppThemeColors &c = AppThemeColors::current();

    m_bar = new AppBar(texts->exportPageTitle(), this);
    connect(m_bar, &AppBar::backRequested, this, [this] { close(); });

    QScrollArea *scroll = ScrollColumn::area(this);
    auto *host = new QWidget;
    QVBoxLayout *column = ScrollColumn::column(host, 720, QMargins(16, 16, 16, 16), 12);

    // The student.
    QFrame *student = exportLessonCard(QStringLiteral("exportLessonStudent"));
    auto *studentRow = new QHBoxLayout(student);
    studentRow->setContentsMargins(16, 14, 16, 14);
    studentRow->setSpacing(12);
    // Taken from the arguments because the logic has not seen them yet; onInit runs at the end. A
    // missing key gives an empty name, for which the avatar shows "?".
    const QString name = arguments.value(QStringLiteral("memberName")).toString();
    QLabel *avatar = exportLessonInk(name.isEmpty() ? QStringLiteral("?") : name.left(1), TextRole::cardTitle, c.primary,
        QStringLiteral("exportLessonAvatar"));
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFixedSize(44, 44);
    // The radius of 22 is half of the 44 px side, which makes the square ground a circle.
    avatar->setStyleSheet(avatar->styleSheet()
        + QStringLiteral("QLabel{background:%1;border-radius:22px;}").arg(SheetParts::css(c.primarySoft)));
    studentRow->addWidget(avatar);
    auto *studentTexts = new QVBoxLayout;
    studentTexts->setSpacing(2);
    studentTexts->addWidget(exportLessonLabel(texts->exportStudentLabel(), TextRole::caption, TextTone::mute));
    auto *studentName = new ElidedLabel(name);
    studentName->setObjectName(QStringLiteral("exportLessonName"));
    AppTypography::setRole(studentName, TextRole::nameTitle, TextTone::primary);
    studentTexts->addWidget(studentName);
    studentRow->addLayout(studentTexts, 1);
    column->addWidget(student);

    // The selection.
    QFrame *selection = exportLessonCard(QStringLiteral("exportLessonSelection"));
    auto *selectionColumn = new QVBoxLayout(selection);
    selectionColumn->setContentsMargins(12, 14, 12, 14);
    selectionColumn->setSpacing(4);
    QLabel *method = exportLessonLabel(texts->exportMethodLabel(), TextRole::bodyBold, TextTone::primary);
    method->setContentsMargins(4, 0, 0, 4);
    selectionColumn->addWidget(method);
    auto *rangeRow = new ExportLessonOptionRow(texts->exportByTimeRange(), QStringLiteral("exportLessonRangeRow"));
    auto *countRow = new ExportLessonOptionRow(texts->exportByCount(), QStringLiteral("exportLessonCountRow"));
    // Choosing by count opens nothing, so this chevron is hidden for good; refresh only switches
    // the one on the range row.
    countRow->chevron->hide();
    // The row class is local to this source file, so refresh has to cast these pointers back to
    // it. They must therefore keep pointing at ExportLessonOptionRow objects.
    m_rangeRow = rangeRow;
    m_countRow = countRow;
    m_rangeSubtitle = rangeRow->subtitle;
    m_rangeChevron = rangeRow->chevron;
    m_countSubtitle = countRow->subtitle;
    selectionColumn->addWidget(rangeRow);
    selectionColumn->addWidget(exportLessonDivider(selection));
    selectionColumn->addWidget(countRow);
    // The chips sit in a widget of their own so that refresh can show or hide them all in one
    // call.
    m_chips = new QWidget(selection);
    // Four short chips: one row holds them at any width the column takes.
    auto *chipFlow = new QHBoxLayout(m_chips);
    chipFlow->setSpacing(8);
    // The left margin lines the chips up with the option labels above: 8 of row margin, 20 of ring
    // and 12 of spacing make 40.
    chipFlow->setContentsMargins(40, 4, 8, 4);
    // The chips are appended in the order of countOptions; refresh matches chip and option by
    // index, so the two lists must stay in step.
    for (int option : ExportLessonLogic::countOptions) {
        QPushButton *chip = exportLessonChip(QStringLiteral("exportLessonChip%1").arg(option), m_chips);
        chip->setText(texts->exportRecentCountChip(option));
        // The option is captured by value, as the loop variable is gone by the time the chip is
        // clicked.
        connect(chip, &QPushButton::clicked, this, [this, option] { m_logic->changeExportCount(option); });
        chipFlow->addWidget(chip);
        m_presetChips.append(chip);
    }
    m_customChip = exportLessonChip(QStringLiteral("exportLessonChipCustom"), m_chips);
    connect(m_customChip, &QPushButton::clicked, this, [this] { showCustomCountDialog(); });
    chipFlow->addWidget(m_customChip);
    chipFlow->addStretch(1);
    selectionColumn->addWidget(m_chips);
    // Opens the picker on every tap, also when the range is already the chosen way, since this is
    // how the days are changed. The type switches before the dialog opens, so cancelling the
    // dialog does not bring the count selection back.
    connect(rangeRow, &TapArea::clicked, this, [this] {
        if (m_logic->exportType() != ExportTypeEnum::TIME_RANGE)
            m_logic->changeExportType(ExportTypeEnum::TIME_RANGE);
        showDateRangePicker();
    });
    connect(countRow, &TapArea::clicked, this, [this] { m_logic->changeExportType(ExportTypeEnum::COUNT); });
    column->addWidget(selection);

    // The counts.
    QFrame *stats = exportLessonCard(QStringLiteral("exportLessonStats"));
    auto *statsColumn = new QVBoxLayout(stats);
    statsColumn->setContentsMargins(16, 14, 16, 14);
    statsColumn->setSpacing(12);
    auto *statsHeader = new QHBoxLayout;
    statsHeader->addWidget(exportLessonLabel(texts->exportStatsLabel(), TextRole::bodyBold, TextTone::primary), 1);
    statsHeader->addWidget(exportLessonLabel(texts->exportIncludeAbsent(), TextRole::caption, TextTone::sub));
    m_include = new ToggleSwitch(stats);
    m_include->setObjectName(QStringLiteral("exportLessonIncludeSwitch"));
    m_include->setCheckable(true);
    m_include->setAccessibleName(texts->exportIncludeAbsent());
    // Listens to clicked and not toggled: setChecked in refresh does not emit clicked, so writing
    // the logic's value back cannot call the logic again.
    connect(m_include, &QAbstractButton::clicked, this, [this](bool on) { m_logic->changeIncludeUnSigned(on); });
    statsHeader->addWidget(m_include);
    statsColumn->addLayout(statsHeader);
    auto *blocks = new QHBoxLayout;
    blocks->setSpacing(8);
    blocks->addWidget(
        exportLessonStat(texts->exportTotalLabel(), c.primary, c.primarySoft, QStringLiteral("exportLessonTotal"), &m_total),
        1);
    blocks->addWidget(exportLessonStat(texts->posterSignedIn(), QColor(0xFF1F7A3A),
                          exportLessonSoft(c.success, c.surface), QStringLiteral("exportLessonSigned"), &m_signed),
        1);
    // The block is kept besides its figure because refresh hides it whole when unsigned records
    // are left out; the other two then share the width.
    m_unsignedBlock = exportLessonStat(texts->posterNotSignedIn(), c.warn, exportLessonSoft(c.warn, c.surface),
        QStringLiteral("exportLessonUnsigned"), &m_unsigned);
    blocks->addWidget(m_unsignedBlock, 1);
    statsColumn->addLayout(blocks);
    column->addWidget(stats);

    // The records.
    m_recordsHeader = new QWidget(host);
    auto *headerRow = new QHBoxLayout(m_recordsHeader);
    headerRow->setContentsMargins(4, 4, 4, 0);
    headerRow->setSpacing(8);
    headerRow->addWidget(exportLessonLabel(texts->posterLessonDetail(), TextRole::bodyBold, TextTone::primary));
    m_recordsCount = exportLessonLabel(QString(), TextRole::caption, TextTone::mute, QStringLiteral("exportLessonRecordsCount"));
    headerRow->addWidget(m_recordsCount);
    headerRow->addStretch(1);
    column->addWidget(m_recordsHeader);
    auto *cards = new QWidget(host);
    // The cards get a layout of their own, so refreshRecords can empty it completely without
    // touching the rest of the page.
    m_recordCards = new QVBoxLayout(cards);
    m_recordCards->setContentsMargins(0, 0, 0, 0);
    m_recordCards->setSpacing(8);
    column->addWidget(cards);
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    column->addStretch(1);
    scroll->setWidget(host);

    // The exports.
    auto *bottom = new BarSurface(this);
    bottom->setHairlineAbove(true);
    auto *bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(16, 10, 16, 10);
    bottomRow->setSpacing(12);
    const QColor excelInk(0xFFA36316);
    m_excel = DialogCard::button(texts->exportExcelBtn(), c.surface, excelInk, c.warn, 44, bottom);
    m_excel->setObjectName(QStringLiteral("exportLessonExcel"));
    m_image = DialogCard::button(texts->exportImageBtn(), c.primary, AppTheme::onPrimary(AppTheme::isDark()), QColor(), 44,
        bottom);
    m_image->setObjectName(QStringLiteral("exportLessonImage"));
    bottomRow->addWidget(m_excel, 1);
    bottomRow->addWidget(m_image, 1);
    // The returned task is dropped on purpose by the lambda: a QCoro task starts at once and runs
    // on without its handle. The same holds for the other coroutines started from handlers here.
    connect(m_excel, &QPushButton::clicked, this, [this] { m_logic->exportToExcel(); });
    connect(m_image, &QPushButton::clicked, this, [this] { m_logic->exportToImage(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    // Only the scroll area stretches, so the title bar and the export buttons stay in view however
    // long the list is.
    layout->addWidget(scroll, 1);
    layout->addWidget(bottom);
    m_snack = new DebugSnackBar(this);

    connect(m_logic.get(), &ExportLessonLogic::changed, this, &ExportLessonPage::refresh);
    connect(m_logic.get(), &ExportLessonLogic::noRecords, m_snack, &DebugSnackBar::showMessage);
    connect(m_logic.get(), &ExportLessonLogic::shareOptionsRequested, this,
        [this](const QByteArray &png) { showShareOptions(png); });
    // The request comes from the logic, which has no access to the sheet; it is ignored when
    // m_shareSheet is null.
    connect(m_logic.get(), &ExportLessonLogic::shareOptionsCloseRequested, this, [this] {
        if (m_shareSheet)
            m_shareSheet->dismiss();
    });
    // The connection is kept so that the destructor can cut it before tearing down.
    m_onClosed = connect(this, &Page::closed, this, [this] { release(); });
    // Comes after the connections so that signals raised while the first load starts already reach
    // the page.
    m_logic->onInit(arguments);
    // Fills the subtitles, chips and figures even if onInit raised no changed signal.
    refresh();
}

// Covers a page destroyed without being closed. The closed handler is cut first, so a closed
// signal during the remaining teardown cannot call into a page already partly destroyed.
ExportLessonPage::~ExportLessonPage()
{
    disconnect(m_onClosed);
    release();
}

// May run twice, once on closing and once on destruction. The comparison removes the registration
// only while it is still this page's logic, so one that another page has put there since stays.
void ExportLessonPage::release()
{
    if (locate<ExportLessonLogic>() == m_logic.get())
        ServiceLocator::instance().remove<ExportLessonLogic>();
}

void ExportLessonPage::keyPressEvent(QKeyEvent *event)
{
    // Escape is used up here; all other keys go on to the base class.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    Page::keyPressEvent(event);
}

// Writes the whole page from the logic and reads nothing back from the widgets, so it can be
// called at any time after construction and as often as needed.
void ExportLessonPage::refresh()
{
    const ExportLessonLogic &logic = *m_logic;
    const auto texts = L();
    const bool byRange = logic.exportType() == ExportTypeEnum::TIME_RANGE;
    static_cast<ExportLessonOptionRow *>(m_rangeRow)->ring->setSelected(byRange);
    static_cast<ExportLessonOptionRow *>(m_countRow)->ring->setSelected(!byRange);
    m_rangeSubtitle->setText(logic.getTimeRangeString());
    m_rangeSubtitle->setVisible(byRange);
    m_rangeChevron->setVisible(byRange);
    m_countSubtitle->setText(texts->exportDefaultCount(logic.count()));
    m_countSubtitle->setVisible(!byRange);
    m_chips->setVisible(!byRange);
    for (int i = 0; i < m_presetChips.size(); ++i) {
        // At most one chip is lit. A count of 20 selects the second preset; 25 is in no preset, so
        // none is selected and the custom chip lights up and shows the 25.
        const bool selected = !logic.isCustomCount() && logic.count() == ExportLessonLogic::countOptions[i];
        m_presetChips[i]->setStyleSheet(exportLessonChipStyle(selected));
    }
    m_customChip->setText(logic.isCustomCount() ? texts->exportCustomCountWithN(logic.count()) : texts->exportCustomCount());
    m_customChip->setStyleSheet(exportLessonChipStyle(logic.isCustomCount()));

    m_include->setChecked(logic.includeUnSigned());
    m_total->setText(QString::number(logic.recordList().size()));
    m_signed->setText(QString::number(logic.getCompletedLessonsCount()));
    m_unsigned->setText(QString::number(logic.getIncompleteLessonsCount()));
    m_unsignedBlock->setVisible(logic.includeUnSigned());
    // Both exports wait for the load to end, since until then the records may belong to an earlier
    // selection.
    m_excel->setEnabled(!logic.isLoading());
    m_image->setEnabled(!logic.isLoading());
    refreshRecords();
}

// Throws all cards away and builds them again, so nothing may keep a pointer to a card across a
// refresh.
void ExportLessonPage::refreshRecords()
{
    const QList<LessonRecordEntity> &records = m_logic->recordList();
    m_recordsHeader->setVisible(!records.isEmpty());
    m_recordsCount->setText(L()->exportRecordsCount(int(records.size())));
    // takeAt hands the item over to the caller and returns null once the layout is empty, which
    // ends the loop. The item does not own its widget, so both are deleted; a card left alive
    // would stay visible as a child of the container.
    while (QLayoutItem *item = m_recordCards->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (qsizetype i = 0; i < records.size(); ++i)
        m_recordCards->addWidget(exportLessonRecordCard(records[i], int(i) + 1));
}

// Lets the user pick days and applies them only on OK. Cancelling makes no call to the logic, so
// its range stays as it was.
QCoro::Task<void> ExportLessonPage::showDateRangePicker()
{
    const auto texts = L();
    const AppThemeColors &c = AppThemeColors::current();
    auto *card = new DialogCard(QStringLiteral("exportLessonRangeDialog"), 420);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(12);
    QLabel *title = exportLessonLabel(texts->exportSelectTimeRange(), TextRole::dialogTitle, TextTone::primary);
    column->addWidget(title);
    column->addWidget(exportLessonDivider(card));
    // The picker works on the logic's own controller. That is why confirmPickedRange takes no
    // arguments: it finds the picked days there.
    auto *picker = new DateRangePicker(DateRangePicker::Mode::range, m_logic->dateRangeController(),
        QDate::currentDate(), card);
    picker->setObjectName(QStringLiteral("exportLessonRangePicker"));
    column->addWidget(picker);
    const auto [buttons, cancel, ok] = exportLessonDialogButtons(QStringLiteral("exportLessonRange"), texts->actionOk(),
        c.primary, c.primary, card);
    column->addLayout(buttons);
    auto *sheet = new ModalSheet(this, card);
    connect(cancel, &QPushButton::clicked, sheet, &ModalSheet::dismiss);
    // The value true is not read; having a result at all is what marks the confirmation.
    connect(ok, &QPushButton::clicked, sheet, [sheet] { sheet->finish(true); });
    // The page can be destroyed while the sheet is open. This pointer lives in the coroutine and
    // turns null then, so it has to be tested after the wait before any member is used.
    const QPointer<ExportLessonPage> self(this);
    const std::optional<QVariant> confirmed = co_await sheet->result();
    if (self && confirmed)
        self->m_logic->confirmPickedRange();
}

// Asks for a count and hands it to the logic. A number equal to a preset, such as 20, lights that
// preset's chip and not the custom one, because only the value decides.
QCoro::Task<void> ExportLessonPage::showCustomCountDialog()
{
    const auto texts = L();
    const AppThemeColors &c = AppThemeColors::current();
    auto *card = new DialogCard(QStringLiteral("exportLessonCountDialog"), 360);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(10);
    QLabel *title = exportLessonLabel(texts->exportCustomCountTitle(), TextRole::dialogTitle, TextTone::primary);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    QLabel *hint = exportLessonLabel(texts->exportCustomCountHint(), TextRole::caption, TextTone::mute);
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(hint);
    auto *field = new QLineEdit(QString::number(m_logic->count()), card);
    field->setObjectName(QStringLiteral("exportLessonCountInput"));
    field->setAlignment(Qt::AlignCenter);
    field->setMaxLength(3);
    // Up to three digits, and nothing at all, can be entered. The limits are applied later by
    // customCountOf: 250 becomes 100, 0 becomes 1 and an empty field becomes 10.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), field));
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    field->setPlaceholderText(texts->exportCountInputHint());
    field->setStyleSheet(QStringLiteral("QLineEdit{background:%1;}").arg(SheetParts::css(c.surface2)));
    AppTypography::setRole(field, TextRole::bodyLarge);
    column->addWidget(field);
    const auto [buttons, cancel, ok] = exportLessonDialogButtons(QStringLiteral("exportLessonCount"),
        texts->actionConfirm(), c.textSub, c.border, card);
    column->addLayout(buttons);
    auto *sheet = new ModalSheet(this, card);
    connect(cancel, &QPushButton::clicked, sheet, &ModalSheet::dismiss);
    // The field is read at the click, while it still exists, and the result carries the finished
    // number instead of the text.
    connect(ok, &QPushButton::clicked, sheet, [sheet, field] { sheet->finish(ExportLessonLogic::customCountOf(field->text())); });
    // With the current count selected, the first digit typed replaces it.
    field->selectAll();
    field->setFocus();
    const QPointer<ExportLessonPage> self(this);
    const std::optional<QVariant> count = co_await sheet->result();
    if (self && count)
        self->m_logic->changeExportCount(count->toInt());
}

// The image is taken by value because the coroutine outlives the signal that delivered it; a
// reference could dangle after the first wait.
QCoro::Task<void> ExportLessonPage::showShareOptions(QByteArray png)
{
    const auto texts = L();
    const AppThemeColors &c = AppThemeColors::current();
    auto *card = new DialogCard(QStringLiteral("exportLessonShareSheet"), 480);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 12, 20, 20);
    column->setSpacing(12);
    column->addWidget(SheetParts::handle(card), 0, Qt::AlignHCenter);
    column->addWidget(exportLessonLabel(texts->shareSystemShare(), TextRole::sheetTitle, TextTone::primary), 0,
        Qt::AlignHCenter);
    auto *options = new QHBoxLayout;
    // Capturing by reference works because the helper is only called in this function, before the
    // wait. The button's own handlers are connected separately below.
    const auto option = [&](const QString &glyph, const QString &label, const QColor &ink, const QString &name) {
        auto *button = new QPushButton(glyph + u'\n' + label, card);
        button->setObjectName(name);
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumSize(96, 84);
        button->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:12px;padding:8px;}"
                                             "QPushButton:hover{background:%3;}"
                                             "QPushButton[focusVisible=\"true\"]:focus{border:2px solid %4;}")
                .arg(SheetParts::css(SheetParts::withAlpha(ink, 0.10)), SheetParts::css(c.textSub),
                    SheetParts::css(SheetParts::withAlpha(ink, 0.18)),
                    SheetParts::css(AppTheme::focusRing(AppTheme::isDark()))));
        AppTypography::setRole(button, TextRole::caption);
        // One stretch before each button and one after the last give equal gaps on both sides and
        // in between.
        options->addStretch(1);
        options->addWidget(button);
        return button;
    };
    QPushButton *wechat = option(QStringLiteral("💬"), texts->exportWechatFriend(), QColor(0xFF4CAF50),
        QStringLiteral("exportLessonShareWeChat"));
    QPushButton *save = option(QStringLiteral("💾"), texts->exportSaveToAlbum(), QColor(0xFF2196F3),
        QStringLiteral("exportLessonShareSave"));
    options->addStretch(1);
    column->addLayout(options);
    auto *sheet = new ModalSheet(this, card);
    sheet->setPlacement(ModalSheet::Placement::bottom);
    // Remembered so that the logic's close request can dismiss this sheet.
    m_shareSheet = sheet;
    // Neither option closes the sheet by itself; that is left to the logic's
    // shareOptionsCloseRequested signal.
    connect(wechat, &QPushButton::clicked, this, [this] { m_logic->shareToWeChat(); });
    // The handler keeps its own copy of the image, so it does not depend on this coroutine's
    // parameter.
    connect(save, &QPushButton::clicked, this, [this, png] { m_logic->saveImage(png); });
    // The result is ignored, as both choices have already gone to the logic through their buttons.
    // No member is used after the wait, so no page guard is needed here.
    co_await sheet->result();
}
#include "moc_export_lesson_page.cpp"
