/*
 * Builds a sheet for choosing preset values and typing one of the user's own, and hands the result
 * back to a coroutine. The choice lives in two places, the chosen presets in m_chosen and the text
 * in the custom field, and resultValues() merges them. Handlers change that state first and then
 * call refresh(), which brings chips, error line and clear button in step with it. show() wraps
 * the picker in a modal, turns confirmed into the modal's result and cancelled into its dismissal,
 * and waits for either.
 */
#include "ui/recruit/recruit_option_picker.h"

#include "ui/dialog/modal_sheet.h"
#include "ui/recruit/recruit_ui.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/scroll_column.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// Joins the own values for the text field and measures the result in confirm(), so each joint
// costs one character of the limit.
const QString optionPickerJoiner = QStringLiteral("、");

QPushButton *optionPickerTextButton(const QString &text, const QString &name)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    AppTheme::setLook(button, Look::textButton);
    AppTypography::setRole(button, TextRole::body);
    return button;
}
} // namespace

RecruitOptionPicker::RecruitOptionPicker(Options options, bool wide, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_wide(wide)
{
    setObjectName(QStringLiteral("recruitOptionPicker"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, wide ? 16 : 8, 20, 20);
    column->setSpacing(0);
    if (!wide) {
        auto *handle = new QWidget;
        handle->setFixedSize(36, 4);
        handle->setAttribute(Qt::WA_StyledBackground);
        handle->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;")
                                  .arg(AppThemeColors::current().border.name()));
        column->addWidget(handle, 0, Qt::AlignHCenter);
        column->addSpacing(8);
    }

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *cancel = optionPickerTextButton(QStringLiteral("取消"), QStringLiteral("recruitOptionCancel"));
    connect(cancel, &QPushButton::clicked, this, &RecruitOptionPicker::cancelled);
    auto *title = new QLabel(m_options.title);
    title->setObjectName(QStringLiteral("recruitOptionTitle"));
    title->setAlignment(Qt::AlignCenter);
    AppTypography::setRole(title, TextRole::sheetTitle);
    auto *done = optionPickerTextButton(QStringLiteral("完成"), QStringLiteral("recruitOptionDone"));
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &RecruitOptionPicker::confirm);
    header->addWidget(cancel);
    header->addWidget(title, 1);
    header->addWidget(done);
    column->addLayout(header);
    column->addSpacing(12);

    auto *chipBox = new QWidget;
    auto *flow = new FlowLayout(chipBox, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const QString &option : std::as_const(m_options.options)) {
        auto *chip = new QPushButton(option, chipBox);
        chip->setObjectName(QStringLiteral("recruitOption_") + option);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setProperty("compact", true);
        chip->setMinimumHeight(36);
        AppTheme::setLook(chip, Look::chip);
        AppTypography::setRole(chip, TextRole::label);
        // The option is captured by value, because the loop's reference is gone by the time the
        // chip is clicked.
        connect(chip, &QPushButton::clicked, this, [this, option] { toggleOption(option); });
        flow->addWidget(chip);
        m_chips << chip;
    }
    column->addWidget(chipBox);
    column->addSpacing(16);

    auto *customLabel = new QLabel(QStringLiteral("自定义"));
    AppTypography::setRole(customLabel, TextRole::labelStrong, TextTone::sub);
    column->addWidget(customLabel);
    column->addSpacing(6);
    m_custom = new QLineEdit;
    m_custom->setObjectName(m_options.customFieldKey);
    m_custom->setPlaceholderText(m_options.customHint);
    m_custom->setMinimumHeight(40);
    AppTypography::setRole(m_custom, TextRole::body);
    // textEdited fires for the user's typing but not for setText() or clear() from code. With
    // textChanged, the setText() below would reach onCustomChanged() and drop a preset chosen from
    // the initial values in single choice.
    connect(m_custom, &QLineEdit::textEdited, this, &RecruitOptionPicker::onCustomChanged);
    connect(m_custom, &QLineEdit::returnPressed, this, &RecruitOptionPicker::confirm);
    column->addWidget(m_custom);
    m_errorLabel = new QLabel;
    m_errorLabel->setObjectName(QStringLiteral("recruitOptionError"));
    m_errorLabel->setContentsMargins(4, 4, 4, 0);
    AppTypography::setRole(m_errorLabel, TextRole::small, TextTone::danger);
    column->addWidget(m_errorLabel);

    m_clear = optionPickerTextButton(QStringLiteral("清空已选"), QStringLiteral("recruitOptionClear"));
    connect(m_clear, &QPushButton::clicked, this, &RecruitOptionPicker::clear);
    column->addWidget(m_clear, 0, Qt::AlignRight);
    column->addStretch(1);

    // Splits the stored values: presets go to m_chosen without duplicates, the rest to the text
    // field. With presets A and B, the stored values B, X, B, Y give m_chosen = {B} and the text
    // "X、Y".
    QStringList own;
    for (const QString &value : std::as_const(m_options.initialValues)) {
        if (!m_options.options.contains(value))
            own << value;
        else if (!m_chosen.contains(value))
            m_chosen << value;
    }
    // A stored value past the limit still opens whole; "完成" then says it is too long.
    const QString ownText = own.join(optionPickerJoiner);
    // The maximum has to be set before the text, since QLineEdit cuts a text to the maximum in
    // force. With a limit of 10 and a stored text of 14 characters the field takes 14.
    m_custom->setMaxLength(std::max<int>(m_options.limit, int(ownText.size())));
    m_custom->setText(ownText);
    // Filling the field from code calls no handler, so the first state of chips, error line and
    // clear button is set here.
    refresh();
}

QStringList RecruitOptionPicker::resultValues() const
{
    // Walks the presets instead of m_chosen, so the order of clicking does not matter: with
    // presets A, B, C, clicking C and then A gives A, C. The trimmed own text follows as one
    // value, even when it contains "、", and is left out when blank or equal to a chosen preset.
    QStringList values;
    for (const QString &option : std::as_const(m_options.options))
        if (m_chosen.contains(option))
            values << option;
    const QString own = m_custom->text().trimmed();
    if (!own.isEmpty() && !values.contains(own))
        values << own;
    return values;
}

QString RecruitOptionPicker::errorText() const
{
    return m_error;
}

void RecruitOptionPicker::toggleOption(const QString &option)
{
    // An error belongs to the values that were just refused, so a change to them takes it away.
    m_error.clear();
    if (m_options.multiple) {
        // removeOne() reports whether the option was there, so one call both unselects a chosen
        // chip and tells that another has to be added.
        if (!m_chosen.removeOne(option))
            m_chosen << option;
    } else {
        // In single choice a preset replaces the former one and the own text. Clicking the chosen
        // chip again keeps it chosen; emptying the choice is left to clear().
        m_chosen = {option};
        m_custom->clear();
    }
    refresh();
}

void RecruitOptionPicker::onCustomChanged(const QString &text)
{
    m_error.clear();
    // In single choice an own value pushes out the preset. Blanks alone do not, because
    // resultValues() trims them to nothing and the choice would be lost without a replacement.
    if (!m_options.multiple && !text.trimmed().isEmpty())
        m_chosen.clear();
    refresh();
}

void RecruitOptionPicker::clear()
{
    m_chosen.clear();
    m_custom->clear();
    m_error.clear();
    // Comes after the field is emptied, because refresh() reads its text. It also hides the clear
    // button that was just clicked, so the focus is then put into the field.
    refresh();
    m_custom->setFocus(Qt::OtherFocusReason);
}

void RecruitOptionPicker::confirm()
{
    const QStringList values = resultValues();
    // Measures the whole joined result, not just the own text: with a limit of 10, values of 2, 2
    // and 4 characters make 8 plus 2 joiners and pass, while one more character is refused. size()
    // counts UTF-16 units, so an emoji outside the basic plane takes two. An empty choice passes
    // and emits an empty list.
    if (values.join(optionPickerJoiner).size() > m_options.limit) {
        setError(QStringLiteral("内容最多") + QString::number(m_options.limit) + QStringLiteral("个字"));
        return;
    }
    Q_EMIT confirmed(values);
}

void RecruitOptionPicker::setError(const QString &error)
{
    // The message stays until the next chip click, edit or clear, which empty m_error again.
    m_error = error;
    refresh();
}

void RecruitOptionPicker::refresh()
{
    for (QPushButton *chip : std::as_const(m_chips)) {
        // The chip's own text is the key into m_chosen, so a chip must go on showing exactly its
        // option string.
        const bool selected = m_chosen.contains(chip->text());
        chip->setProperty("selected", selected);
        chip->setAccessibleDescription(selected ? QStringLiteral("已选") : QString());
        // Qt does not evaluate style rules again when a dynamic property changes. Without unpolish
        // and polish the chip would keep its former look.
        chip->style()->unpolish(chip);
        chip->style()->polish(chip);
    }
    m_errorLabel->setText(m_error);
    m_errorLabel->setVisible(!m_error.isEmpty());
    // Uses the same trimmed test as resultValues(), so a field holding just blanks does not bring
    // up the button.
    m_clear->setVisible(!m_chosen.isEmpty() || !m_custom->text().trimmed().isEmpty());
}

void RecruitOptionPicker::paintEvent(QPaintEvent *)
{
    // The card is drawn here: the sheet around it stays transparent.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    QPainterPath path;
    if (m_wide) {
        path.addRoundedRect(box, 16, 16);
    } else {
        // Rounds the top corners only and leaves the bottom ones square. Angles run
        // counter-clockwise from three o'clock: the first arc goes from 180 to 90 degrees, from
        // (left, top + 18) to (left + 18, top), and the second from 90 to 0, ending at (right, top
        // + 18).
        const qreal r = 18;
        path.moveTo(box.left(), box.bottom());
        path.lineTo(box.left(), box.top() + r);
        path.arcTo(QRectF(box.left(), box.top(), 2 * r, 2 * r), 180, -90);
        path.lineTo(box.right() - r, box.top());
        path.arcTo(QRectF(box.right() - 2 * r, box.top(), 2 * r, 2 * r), 90, -90);
        path.lineTo(box.right(), box.bottom());
        path.closeSubpath();
    }
    painter.fillPath(path, AppThemeColors::current().surface);
}

QCoro::Task<std::optional<QStringList>> RecruitOptionPicker::show(QWidget *context, Options options)
{
    const bool wide = recruitUseWideLayout(context);
    // The narrow layout may use nine tenths of the window, so 720 of a height of 800. The wide one
    // passes the same 620 that goes into desktopMaxHeight below.
    const int maxHeight = wide ? recruitModalHeightLimit(context->window()->height(), 620)
                               : int(context->window()->height() * 0.9);
    std::function<QWidget *(ModalSheet *)> builder = [options = std::move(options), wide,
                                                      maxHeight](ModalSheet *sheet) -> QWidget * {
        // The captured options are const inside the builder, so the picker receives a copy and the
        // builder keeps its own.
        auto *picker = new RecruitOptionPicker(options, wide);
        QObject::connect(picker, &RecruitOptionPicker::confirmed, sheet,
                         [sheet](const QStringList &values) { sheet->finish(values); });
        QObject::connect(picker, &RecruitOptionPicker::cancelled, sheet, &ModalSheet::dismiss);
        auto *scroll = ScrollColumn::area();
        scroll->setObjectName(QStringLiteral("recruitOptionScroll"));
        scroll->setWidgetResizable(true);
        scroll->setWidget(picker);
        // Asks for the full height of the content up to the cap. With a cap of 720, content of 500
        // gets a minimum of 500, while content of 900 makes minimum and maximum both 720 and the
        // rest scrolls.
        scroll->setMinimumHeight(std::min(picker->sizeHint().height(), maxHeight));
        scroll->setMaximumHeight(maxHeight);
        return scroll;
    };
    RecruitModalOptions modal;
    modal.desktopWidth = 560;
    modal.desktopMaxHeight = 620;
    modal.mobileBackground = Qt::transparent;
    const std::optional<QVariant> chosen = co_await showRecruitAdaptiveModal(context, std::move(builder), modal);
    // No value means the sheet was left without confirming. That differs from an empty list, which
    // is a confirmed choice of nothing.
    if (!chosen)
        co_return std::nullopt;
    co_return chosen->toStringList();
}
