/*
 * Builds the screen where a student's lesson hours are renewed or refunded, and keeps it in step
 * with its EditLessonHourLogic. The constructor lays out the tabs, the scrolling sections and the
 * confirm bar, registers the logic with the service locator, and then hands it the argument. Input
 * goes from the widgets into the logic, and refresh() copies the state back into them. Confirming
 * checks the input, asks in a dialog and only then has the logic add the payment record. release()
 * undoes the registration when the page closes or is destroyed.
 */
#include "ui/edit_lesson_hour/edit_lesson_hour_page.h"

#include "core/app/flavor.h"
#include "core/app/service_locator.h"
#include "core/l10n/app_localizations.h"
#include "core/util/hour_number.h"
#include "core/util/payment_record_amount.h"
#include "ui/edit_lesson_hour/edit_lesson_hour_confirm_dialog.h"
#include "ui/edit_lesson_hour/edit_lesson_hour_logic.h"
#include "ui/routers/navigator.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/avatar_view.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/focus_ring.h"
#include "ui/widgets/scroll_column.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QValidator>
#include <QVBoxLayout>
#include <cmath>
#include <functional>

namespace {
// Shared by the scrolling column and the confirm button, so the two keep the same greatest width.
constexpr int editLessonHourColumnWidth = 640;

// Refuses any edit the rule does not take, so the previous text stays.
class EditLessonHourFilter : public QValidator {
public:
    EditLessonHourFilter(std::function<bool(const QString &)> accepts, QObject *parent)
        : QValidator(parent)
        , m_accepts(std::move(accepts))
    {
    }
    // Intermediate is never returned. A QLineEdit holds back returnPressed while its text is not
    // Acceptable, so a half-typed "12." still lets Enter through, and the logic's own checks
    // decide about it.
    State validate(QString &text, int &) const override { return m_accepts(text) ? Acceptable : Invalid; }

private:
    std::function<bool(const QString &)> m_accepts;
};

// Takes what can stand in the hours field while typing: up to three digits, then perhaps a point
// and up to two more. "12.", ".5" and the empty text pass; "1234" and "1.234" fail the pattern,
// and a figure above maxHours fails the last test.
bool editLessonHourHoursEdit(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{0,3}(\\.[0-9]{0,2})?$"));
    if (!pattern.match(text).hasMatch())
        return false;
    bool ok = false;
    const double value = text.toDouble(&ok);
    return !ok || value <= EditLessonHourLogic::maxHours;
}

// One of the two mode tabs: its label, and an underline in the primary colour when chosen.
class EditLessonHourTab : public QPushButton {
public:
    EditLessonHourTab(const QString &text, QWidget *parent)
        : QPushButton(text, parent)
    {
        // No button group ties the tabs together; refresh() decides from the logic's tabIndex()
        // which one is checked.
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(46);
        setFont(AppTypography::font(TextRole::bodyStrong));
    }

protected:
    // Paints the whole button without calling the base class, so hover, checked and focus states
    // show only as far as they are drawn here. The colours are read at each paint, so a repaint is
    // enough to pick up new ones.
    void paintEvent(QPaintEvent *) override
    {
        const AppThemeColors &c = AppThemeColors::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse() && !isChecked())
            painter.fillRect(rect(), c.surface2);
        painter.setFont(font());
        painter.setPen(isChecked() ? c.primary : c.textMute);
        painter.drawText(rect(), Qt::AlignCenter, text());
        if (isChecked()) {
            // A third of the tab, but no more than 48: a tab 120 wide gets a line of 40, one 320
            // wide gets 48.
            const int width = std::min(48, this->width() / 3);
            painter.setPen(Qt::NoPen);
            painter.setBrush(c.primary);
            painter.drawRoundedRect(QRectF((this->width() - width) / 2.0, height() - 3, width, 3), 1.5, 1.5);
        }
        if (FocusRing::shown(this)) {
            painter.setPen(QPen(AppTheme::focusRing(AppTheme::isDark()), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 6, 6);
        }
    }
    // The hover fill depends on underMouse(), so entering and leaving each ask for a repaint.
    void enterEvent(QEnterEvent *event) override
    {
        QPushButton::enterEvent(event);
        update();
    }
    void leaveEvent(QEvent *event) override
    {
        QPushButton::leaveEvent(event);
        update();
    }
};

// A round stepper: a minus on the second surface, or a white plus on the primary colour.
class EditLessonHourStepper : public QPushButton {
public:
    EditLessonHourStepper(bool plus, QWidget *parent)
        : QPushButton(parent)
        , m_plus(plus)
    {
        // The paint code below counts on this size: the strokes reach 7 from the centre whatever
        // the button measures.
        setFixedSize(36, 36);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppThemeColors &c = AppThemeColors::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = m_plus ? c.primary : c.surface2;
        // Pressed is tested before hover, since the pointer is normally over a button that is held
        // down.
        if (isDown())
            fill = fill.darker(110);
        else if (underMouse())
            fill = m_plus ? AppTheme::primaryHover(AppTheme::isDark()) : fill.darker(104);
        painter.setPen(FocusRing::shown(this) ? QPen(AppTheme::focusRing(AppTheme::isDark()), 2) : Qt::NoPen);
        painter.setBrush(fill);
        // The 2 wide focus pen is centred on the outline and reaches 1 beyond it. Drawing the
        // circle 34 across inside the 36 square keeps the ring from being cut off.
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        painter.setPen(QPen(m_plus ? AppTheme::onPrimary(AppTheme::isDark()) : c.textSub, 2, Qt::SolidLine, Qt::RoundCap));
        // Taken from a QRectF on purpose: its centre is (18, 18), while the integer QRect would
        // round to (17, 17) and put the sign off the middle.
        const QPointF centre = QRectF(rect()).center();
        painter.drawLine(centre - QPointF(7, 0), centre + QPointF(7, 0));
        if (m_plus)
            painter.drawLine(centre - QPointF(0, 7), centre + QPointF(0, 7));
    }
    void enterEvent(QEnterEvent *event) override
    {
        QPushButton::enterEvent(event);
        update();
    }
    void leaveEvent(QEvent *event) override
    {
        QPushButton::leaveEvent(event);
        update();
    }

private:
    bool m_plus;
};

QIcon editLessonHourClockIcon(const QColor &color)
{
    QPixmap pixmap(QSize(18, 18) * 2);
    // Set before the painter starts, so the drawing below uses 18 by 18 units while the pixmap
    // holds 36 by 36 pixels and stays sharp on dense screens.
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawEllipse(QRectF(2, 2, 14, 14));
    // The hands meet at (9, 9), the centre of the circle above. The colour is fixed in the pixmap,
    // so another colour needs a new icon.
    painter.drawPolyline(QPolygonF{{9, 5}, {9, 9}, {12, 11}});
    return QIcon(pixmap);
}

QLabel *editLessonHourLabel(const QString &text, TextRole role, TextTone tone, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // By default a QLabel guesses whether its text is rich text; plain text shows any tags as they
    // are written.
    label->setTextFormat(Qt::PlainText);
    AppTypography::setRole(label, role, tone);
    return label;
}

QFrame *editLessonHourBox(QWidget *parent)
{
    auto *box = new QFrame(parent);
    AppTheme::setLook(box, Look::card);
    return box;
}

// A style sheet rule that selects on a dynamic property is not looked at again when the property
// changes. Taking the style off and putting it on again makes the new value count.
void editLessonHourRepolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}
} // namespace

EditLessonHourPage::EditLessonHourPage(const QVariant &argument, QWidget *parent)
    : Page(parent)
    , m_logic(std::make_shared<EditLessonHourLogic>())
{
    setObjectName(QStringLiteral("editLessonHourPage"));
    AppTheme::setLook(this, Look::page);
    // From here locate<EditLessonHourLogic>() can find this page's logic, until release() takes it
    // out.
    ServiceLocator::instance().put(m_logic);
    const auto texts = L();

    auto *bar = new AppBar(texts->lessonHourManagement(), this);
    connect(bar, &AppBar::backRequested, this, [this] { requestClose(); });
    auto *records = new QPushButton(texts->lessonHourOperationRecord(), bar);
    records->setObjectName(QStringLiteral("editLessonHourRecords"));
    AppTheme::setLook(records, Look::textButton);
    AppTypography::setRole(records, TextRole::label, TextTone::accentInk);
    records->setIcon(editLessonHourClockIcon(AppThemeColors::current().primaryInk));
    records->setCursor(Qt::PointingHandCursor);
    connect(records, &QPushButton::clicked, this, [this] { openRecords(); });
    bar->addAction(records);

    // Made before the body, so Tab reaches the tabs before the fields.
    QWidget *tabs = buildTabs();
    auto *scroll = ScrollColumn::area(this);
    scroll->setObjectName(QStringLiteral("editLessonHourScroll"));
    // Not a stop of its own: it follows the field the keyboard is on.
    scroll->setFocusPolicy(Qt::NoFocus);
    // Made without a parent because setWidget() below hands it to the scroll area, which then owns
    // it.
    auto *host = new QWidget;
    QVBoxLayout *column = ScrollColumn::column(host, editLessonHourColumnWidth, QMargins(16, 16, 16, 24), 12);
    column->addWidget(buildStudentCard());
    column->addSpacing(4);
    column->addWidget(buildHoursSection());
    column->addSpacing(4);
    column->addWidget(buildAmountSection());
    column->addSpacing(4);
    column->addWidget(buildRemarkSection());
    // Takes up the spare height, so the sections stay together at the top of a tall window.
    column->addStretch(1);
    scroll->setWidget(host);

    // The confirm button stays in sight below the scrolling fields.
    auto *confirmBar = new QWidget(this);
    auto *confirmColumn = new QVBoxLayout(confirmBar);
    confirmColumn->setContentsMargins(16, 8, 16, 16);
    confirmColumn->setSpacing(6);
    // A submit whose answer was lost is still being found out about.
    m_confirming = editLessonHourLabel(texts->writeConfirming(), TextRole::caption, TextTone::warn, confirmBar);
    m_confirming->setObjectName(QStringLiteral("editLessonHourConfirming"));
    m_confirming->setVisible(false);
    confirmColumn->addWidget(m_confirming, 0, Qt::AlignHCenter);
    m_confirm = new QPushButton(confirmBar);
    m_confirm->setObjectName(QStringLiteral("editLessonHourConfirm"));
    m_confirm->setFixedHeight(48);
    m_confirm->setCursor(Qt::PointingHandCursor);
    auto *shadow = new QGraphicsDropShadowEffect(m_confirm);
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 4);
    m_confirm->setGraphicsEffect(shadow);
    connect(m_confirm, &QPushButton::clicked, this, [this] { showConfirmDialog(); });
    // Without an alignment the layout centres a widget that is narrower than its cell: in a window
    // 1000 wide the cell has 968 and the button sits in its middle at 640.
    m_confirm->setMaximumWidth(editLessonHourColumnWidth);
    confirmColumn->addWidget(m_confirm);
    // In line with the fields, which give up the scroll bar's width on both sides while it shows.
    QScrollBar *scrollBar = scroll->verticalScrollBar();
    // An empty range means the bar is not needed. With a bar 12 wide the side margins go from 16
    // to 28 as soon as there is something to scroll. The bar at the bottom is the context object,
    // so the connection ends with the layout it changes.
    connect(scrollBar, &QScrollBar::rangeChanged, confirmBar, [confirmColumn, scrollBar](int, int maximum) {
        const int inset = 16 + (maximum > 0 ? scrollBar->sizeHint().width() : 0);
        confirmColumn->setContentsMargins(inset, 8, inset, 16);
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(tabs);
    layout->addWidget(scroll, 1);
    layout->addWidget(confirmBar);

    // Connected before onInit(), so that a signal sent while the logic reads its argument would
    // not be lost.
    connect(m_logic.get(), &EditLessonHourLogic::refreshRequested, this, &EditLessonHourPage::refresh);
    // Queued, so the page closes from the event loop, after the logic's function that asked for it
    // has returned or been suspended, and not in the middle of it.
    connect(m_logic.get(), &EditLessonHourLogic::closeRequested, this,
            [this](const QVariant &result) { close(result); }, Qt::QueuedConnection);
    connect(m_logic.get(), &EditLessonHourLogic::confirmingChanged, m_confirming, &QLabel::setVisible);
    // The connection is kept so that the destructor can cut it.
    m_onClosed = connect(this, &Page::closed, this, [this] { release(); });
    m_logic->onInit(argument);
    // The first fill: until now the labels and fields are empty, and the logic has its state only
    // after onInit().
    refresh();
    guardTypedInput();
    followWrite(m_logic->formWrite());
}

EditLessonHourPage::~EditLessonHourPage()
{
    // Cut first, because the lambda uses m_logic, which is gone by the time the base class
    // destructor runs; a closed signal sent from there must not reach it.
    disconnect(m_onClosed);
    release();
}

// Runs on the closed signal and again from the destructor, so onClose() can be called twice for
// one page. Anything added here has to bear that too.
void EditLessonHourPage::release()
{
    m_logic->onClose();
    // Another page of this kind may have registered its own logic in the meantime. Comparing the
    // pointers leaves that one in place, and makes the second run do nothing here.
    if (locate<EditLessonHourLogic>() == m_logic.get())
        ServiceLocator::instance().remove<EditLessonHourLogic>();
}

QString EditLessonHourPage::currencySymbol()
{
    return Flavor::isGlobal() ? QStringLiteral("US$") : QStringLiteral("¥");
}

QString EditLessonHourPage::unitPriceText(double price)
{
    const QString figure = EditLessonHourLogic::formatNumber(price);
    if (Flavor::isGlobal())
        return QStringLiteral("Unit price US$") + figure + QStringLiteral("/hour");
    // The translated line is asked for with 0 as a placeholder, and its first "0" is then swapped
    // for the formatted figure. With "200", the line "单价 0 元/课时" becomes "单价 200 元/课时". A
    // translation must therefore have no other zero before the price.
    QString line = L()->lessonHourUnitPrice(0);
    const qsizetype zero = line.indexOf(u'0');
    // A line without any zero is returned as it is, so the price would be missing from it.
    return zero < 0 ? line : line.replace(zero, 1, figure);
}

void EditLessonHourPage::keyPressEvent(QKeyEvent *event)
{
    // Escape takes the same way out as the back button. It arrives here only if the focused widget
    // has not used the key itself.
    if (event->key() == Qt::Key_Escape) {
        requestClose();
        return;
    }
    Page::keyPressEvent(event);
}

QWidget *EditLessonHourPage::buildTabs()
{
    auto *strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("editLessonHourTabs"));
    const AppThemeColors &c = AppThemeColors::current();
    // The selector names this one frame, so the background and border do not spread to the tabs
    // inside. The colours are put into the text now and stay until the style sheet is set again.
    strip->setStyleSheet(QStringLiteral("QFrame#editLessonHourTabs { background: %1; border: none; border-bottom: 1px solid %2; }")
                             .arg(AppTheme::cssColor(c.surface), AppTheme::cssColor(c.border)));
    auto *row = new QHBoxLayout(strip);
    // One pixel is left free at the bottom, or the tabs would cover the border line.
    row->setContentsMargins(0, 0, 0, 1);
    row->setSpacing(0);
    const QStringList titles = m_logic->tabTitles();
    for (int i = 0; i < titles.size(); ++i) {
        auto *tab = new EditLessonHourTab(titles[i], strip);
        tab->setObjectName(i == 0 ? QStringLiteral("editLessonHourTabRenew") : QStringLiteral("editLessonHourTabRefund"));
        // The position in tabTitles() is the tab index for the logic, and refresh() relies on
        // m_tabs having the same order. Index 0 is the renew tab.
        connect(tab, &QPushButton::clicked, this, [this, i] { m_logic->onSwitchTab(i); });
        row->addWidget(tab, 1);
        m_tabs.append(tab);
    }
    return strip;
}

QWidget *EditLessonHourPage::buildStudentCard()
{
    auto *card = editLessonHourBox(this);
    card->setObjectName(QStringLiteral("editLessonHourStudent"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    m_avatar = new AvatarView(44, card);
    m_avatar->setObjectName(QStringLiteral("editLessonHourAvatar"));
    row->addWidget(m_avatar);
    auto *text = new QVBoxLayout;
    text->setSpacing(4);
    m_name = new ElidedLabel(QString(), card);
    m_name->setObjectName(QStringLiteral("editLessonHourName"));
    AppTypography::setRole(m_name, TextRole::bodyStrong);
    text->addWidget(m_name);
    auto *figures = new QHBoxLayout;
    // The caption and the remaining hours read as one line but are two labels, so the number can
    // have a colour of its own. A gap between them would show the seam.
    figures->setSpacing(0);
    m_figures = editLessonHourLabel(QString(), TextRole::caption, TextTone::mute, card);
    m_figures->setObjectName(QStringLiteral("editLessonHourFigures"));
    m_remaining = editLessonHourLabel(QString(), TextRole::captionStrong, TextTone::sub, card);
    m_remaining->setObjectName(QStringLiteral("editLessonHourRemaining"));
    figures->addWidget(m_figures);
    figures->addWidget(m_remaining);
    figures->addStretch();
    text->addLayout(figures);
    row->addLayout(text, 1);
    return card;
}

QWidget *EditLessonHourPage::buildHoursSection()
{
    const auto texts = L();
    auto *section = new QWidget(this);
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(editLessonHourLabel(texts->lessonHourCount(), TextRole::captionStrong, TextTone::sub, section));

    auto *box = editLessonHourBox(section);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    auto *minus = new EditLessonHourStepper(false, box);
    minus->setObjectName(QStringLiteral("editLessonHourMinus"));
    minus->setAccessibleName(QStringLiteral("-1"));
    connect(minus, &QPushButton::clicked, this, [this] { m_logic->reduceLessonHour(); });
    m_hours = new QLineEdit(box);
    m_hours->setObjectName(QStringLiteral("editLessonHourHours"));
    m_hours->setProperty("role", QStringLiteral("bare"));
    m_hours->setAlignment(Qt::AlignCenter);
    // The longest text the filter takes is three digits, a point and two digits, as in "999.99".
    m_hours->setMaxLength(6);
    m_hours->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_hours->setValidator(new EditLessonHourFilter(editLessonHourHoursEdit, m_hours));
    AppTypography::setRole(m_hours, TextRole::cardTitle);
    // textEdited comes only from the user, not from setText(), so refresh() can write to the field
    // without starting this handler again.
    connect(m_hours, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_logic->setHoursText(text);
        m_logic->onRefresh();
    });
    connect(m_hours, &QLineEdit::returnPressed, this, [this] { showConfirmDialog(); });
    auto *unit = editLessonHourLabel(texts->lessonHourUnit(), TextRole::bodySmall, TextTone::mute, box);
    auto *plus = new EditLessonHourStepper(true, box);
    plus->setObjectName(QStringLiteral("editLessonHourPlus"));
    plus->setAccessibleName(QStringLiteral("+1"));
    connect(plus, &QPushButton::clicked, this, [this] { m_logic->addLessonHour(); });
    row->addWidget(minus);
    row->addWidget(m_hours, 1);
    row->addWidget(unit);
    row->addWidget(plus);
    layout->addWidget(box);

    auto *choices = new QHBoxLayout;
    choices->setSpacing(8);
    // The buttons are made once and their number is fixed at four. refresh() gives them their
    // texts and hides those without an option; a fifth option would have no button.
    for (int i = 0; i < 4; ++i) {
        auto *choice = new QPushButton(section);
        choice->setObjectName(QStringLiteral("editLessonHourQuick%1").arg(i));
        AppTheme::setLook(choice, Look::chip);
        AppTypography::setRole(choice, TextRole::label);
        choice->setCursor(Qt::PointingHandCursor);
        connect(choice, &QPushButton::clicked, this, [this, i] {
            // The options are read at the click and not when the button is made, as the list may
            // differ by then. The size test covers a button whose option has gone.
            const QList<int> options = m_logic->quickHourOptions();
            if (i < options.size())
                m_logic->chooseQuickHour(options[i]);
        });
        choices->addWidget(choice, 1);
        m_quick.append(choice);
    }
    layout->addLayout(choices);
    return section;
}

QWidget *EditLessonHourPage::buildAmountSection()
{
    auto *section = new QWidget(this);
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_amountLabel = editLessonHourLabel(QString(), TextRole::captionStrong, TextTone::sub, section);
    m_amountLabel->setObjectName(QStringLiteral("editLessonHourAmountLabel"));
    layout->addWidget(m_amountLabel);
    auto *box = editLessonHourBox(section);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(16, 4, 16, 4);
    row->setSpacing(8);
    row->addWidget(editLessonHourLabel(currencySymbol(), TextRole::bodyLarge, TextTone::mute, box));
    m_amount = new QLineEdit(box);
    m_amount->setObjectName(QStringLiteral("editLessonHourAmount"));
    m_amount->setProperty("role", QStringLiteral("bare"));
    // Room for "99999.99", the longest amount: five digits, a point and two digits.
    m_amount->setMaxLength(8);
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // An amount is kept to what could still become one (up to 99999.99); a payment record
    // with anything else would spoil the income figures.
    m_amount->setValidator(new EditLessonHourFilter(&PaymentRecordAmount::isEditingInput, m_amount));
    AppTypography::setRole(m_amount, TextRole::cardTitle);
    connect(m_amount, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_logic->setAmountText(text);
        m_logic->onRefresh();
    });
    connect(m_amount, &QLineEdit::returnPressed, this, [this] { showConfirmDialog(); });
    row->addWidget(m_amount, 1);
    m_unitPrice = new ElidedLabel(QString(), box);
    m_unitPrice->setObjectName(QStringLiteral("editLessonHourUnitPrice"));
    AppTypography::setRole(m_unitPrice, TextRole::caption, TextTone::mute);
    m_unitPrice->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_unitPrice);
    layout->addWidget(box);
    return section;
}

QWidget *EditLessonHourPage::buildRemarkSection()
{
    const auto texts = L();
    auto *section = new QWidget(this);
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(editLessonHourLabel(texts->lessonHourRemark(), TextRole::captionStrong, TextTone::sub, section));
    m_remark = new QPlainTextEdit(section);
    m_remark->setObjectName(QStringLiteral("editLessonHourRemark"));
    m_remark->setPlaceholderText(texts->lessonHourRemarkHint());
    // Tab moves on to the next widget; by default it would put a tab character into the remark.
    m_remark->setTabChangesFocus(true);
    AppTypography::setRole(m_remark, TextRole::body);
    // Three lines high; a longer remark scrolls inside them.
    const int line = QFontMetrics(AppTypography::font(TextRole::body)).lineSpacing();
    // With a line spacing of 20 this gives 84: 60 for the text and 24 for the space around it.
    m_remark->setFixedHeight(line * 3 + 24);
    // Unlike textEdited, this signal also comes when refresh() sets the text. That does no harm,
    // because the handler only stores the same text again and asks for no refresh.
    connect(m_remark, &QPlainTextEdit::textChanged, this, [this] { m_logic->setRemarkText(m_remark->toPlainText()); });
    layout->addWidget(m_remark);
    return section;
}

// Copies the logic's whole state into the widgets. It can run at each keystroke, so it must not
// disturb a field that is being typed in, and it must not change the logic.
void EditLessonHourPage::refresh()
{
    const auto texts = L();
    const AppThemeColors &c = AppThemeColors::current();
    const EditLessonHourLogic &logic = *m_logic;
    for (int i = 0; i < m_tabs.size(); ++i) {
        // setChecked() does not send clicked, so this does not switch the tab in the logic again.
        m_tabs[i]->setChecked(i == logic.tabIndex());
        m_tabs[i]->update();
    }

    // Null when the page was opened without a student; the name is then empty and both figures are
    // 0.
    const Member *member = logic.member().get();
    AvatarView::Look look;
    look.fill = member ? member->color : c.primary;
    look.shadow = false;
    m_avatar->setLook(look);
    const QString name = member ? member->name : QString();
    // An empty name has no initial to take, so a blank stands in for it.
    m_avatar->setSource(QString(), name.isEmpty() ? QStringLiteral(" ") : AvatarView::initialOf(name));
    m_name->setFullText(name);
    m_name->setToolTip(name);
    const double total = member ? member->total : 0;
    const double remaining = member ? HourNumber::remaining(member->total, member->process) : 0;
    // The total is cut to whole hours, not rounded: 12.5 is shown as 12.
    m_figures->setText(texts->lessonHourTotalAndRemaining(int(std::trunc(total))));
    m_remaining->setText(HourNumber::plainReal(remaining));
    // More hours used than bought gives a figure below zero, such as -2, which is shown in the
    // danger colour.
    AppTypography::setRole(m_remaining, TextRole::captionStrong, remaining < 0 ? TextTone::danger : TextTone::sub);

    // setText() moves the cursor to the end and clears the undo history. Writing only a different
    // text lets the user go on typing in the middle of the number.
    if (m_hours->text() != logic.hoursText())
        m_hours->setText(logic.hoursText());
    const QList<int> options = logic.quickHourOptions();
    for (int i = 0; i < m_quick.size(); ++i) {
        QPushButton *choice = m_quick[i];
        choice->setVisible(i < options.size());
        if (i >= options.size())
            continue;
        choice->setText(texts->lessonHourCountValue(options[i]));
        // The mark follows the value itself, so a chip can be marked without having been clicked.
        const bool selected = logic.lessonHour() == options[i];
        // Restyling is done only on a change. A property that was never set reads as false, so a
        // fresh chip that is not selected is left alone.
        if (choice->property("selected").toBool() != selected) {
            choice->setProperty("selected", selected);
            editLessonHourRepolish(choice);
        }
    }

    m_amountLabel->setText(logic.isRefund() ? texts->lessonHourRefundAmount() : texts->lessonHourRenewAmount());
    if (m_amount->text() != logic.amountText())
        m_amount->setText(logic.amountText());
    m_unitPrice->setFullText(unitPriceText(logic.singlePrice()));
    m_unitPrice->setToolTip(m_unitPrice->fullText());
    // Same guard as for the line edits: setPlainText() would throw away the cursor position and
    // the undo history.
    if (m_remark->toPlainText() != logic.remarkText())
        m_remark->setPlainText(logic.remarkText());

    m_confirm->setText(logic.isRefund() ? texts->lessonHourConfirmRefund() : texts->lessonHourConfirmRenew());
    AppTheme::setLook(m_confirm, logic.isRefund() ? Look::dangerButton : Look::primaryButton);
    AppTypography::setRole(m_confirm, TextRole::sheetTitle);
    // The shadow is reached through the button, which owns it; the cast gives null if the effect
    // is ever replaced by another kind.
    if (auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(m_confirm->graphicsEffect())) {
        QColor glow = logic.isRefund() ? c.danger : c.primary;
        glow.setAlphaF(0.25);
        shadow->setColor(glow);
    }
}

QCoro::Task<void> EditLessonHourPage::showConfirmDialog()
{
    // The hours are checked first, and the amount only if they pass. On a failure the dialog is
    // not opened.
    if (!m_logic->syncLessonHourFromInput(true) || !m_logic->checkAmount(true))
        co_return;
    // The page can be destroyed while the dialog is open. The guard is tested before any member is
    // used again.
    QPointer<EditLessonHourPage> self(this);
    const auto texts = L();
    // The texts for the dialog are gathered before the wait, so it shows the state that was just
    // checked.
    const QString word = m_logic->modeWord();
    EditLessonHourConfirmation confirmation;
    confirmation.refund = m_logic->isRefund();
    confirmation.title = texts->lessonHourDialogTitle(word);
    const QString amount = m_logic->amountText();
    confirmation.rows = {
        {texts->lessonHourDialogHoursLabel(word),
         texts->lessonHourDialogHoursValue(EditLessonHourLogic::formatNumber(m_logic->lessonHour()))},
        {texts->lessonHourDialogAfterLabel(),
         texts->lessonHourDialogHoursValue(EditLessonHourLogic::formatNumber(m_logic->getExceptLessonHour()))}};
    // No fee typed, no amount line: a label with a bare unit after it says nothing.
    if (!amount.trimmed().isEmpty())
        confirmation.rows.append({texts->statAmountLabel(word), Flavor::isGlobal() ? QStringLiteral("US$") + amount
                                                                                   : texts->lessonHourDialogAmountValue(amount)});
    const std::optional<bool> answer = co_await EditLessonHourConfirmDialog::show(this, std::move(confirmation));
    // No answer at all and a refusal both end here; only an explicit yes goes on to the record.
    if (!self || !answer || !*answer)
        co_return;
    co_await m_logic->addPaymentRecord();
}

QCoro::Task<void> EditLessonHourPage::openRecords()
{
    Navigator *navigator = Navigator::instance();
    if (!navigator)
        co_return;
    QPointer<EditLessonHourPage> self(this);
    QString route = QStringLiteral("/paymentRecord");
    QVariant argument = QVariant::fromValue(m_logic->member());
    co_await navigator->pushWith(std::move(route), std::move(argument));
    // The page may be gone when the pushed one returns. If it is still there, the student's
    // figures are read and drawn again.
    if (self)
        refresh();
}
#include "moc_edit_lesson_hour_page.cpp"
