/*
 * Builds the form page for adding or editing a member and hands the typed data on to be stored.
 * Both constructors go through build(), which lays out the cards, fills them from cached tags,
 * wires up m_logic and starts a tag refresh. The choices live in m_tags, m_selectedTagIds and
 * m_color; the chips and dots are thrown away and rebuilt from them after a change, so the fields
 * must be updated before a rebuild. save() validates, gathers a Member and passes it to m_logic,
 * whose signals come back to set the save button or close the page.
 */
#include "ui/member/add_member_page.h"

#include "core/app/constants.h"
#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "core/service/user_state_service.h"
#include "core/util/member_tag_utils.h"
#include "ui/member/add_member_logic.h"
#include "ui/member/member_tag_manager.h"
#include "ui/member/member_tag_manager_logic.h"
#include "ui/routers/navigator.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/theme/student_colors.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/focus_ring.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/sheet_parts.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>

namespace {
// A decimal of the hours or amount field: empty is 0; none when the text is no number.
std::optional<double> addMemberNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0.0;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || value < 0 || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Empties a flow; the widgets go later, since the one clicked is still in its signal.
void addMemberClear(QLayout *flow)
{
    // takeAt() removes the item from the layout and hands it over, so the loop ends once the
    // layout returns null. The item is deleted here at once; the widget it points to is not owned
    // by it and is dealt with separately.
    while (QLayoutItem *item = flow->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Deletion waits for the event loop, so the old widget is hidden now, or it would stay
            // on screen beside its replacement.
            widget->hide();
            // The replacement takes the same object name; clearing it here keeps a lookup by name
            // from finding the dying widget.
            widget->setObjectName(QString());
            widget->deleteLater();
        }
        delete item;
    }
}

// One colour of the palette as a circle; the chosen one is ringed and checked.
class AddMemberColorDot : public QAbstractButton {
public:
    // The selected state is fixed for the life of the dot. A new choice is shown by building new
    // dots, not by changing this one.
    AddMemberColorDot(const QColor &color, bool selected, QWidget *parent)
        : QAbstractButton(parent)
        , m_color(color)
        , m_selected(selected)
    {
        setFixedSize(42, 42);
        setCursor(Qt::PointingHandCursor);
        setCheckable(false);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppThemeColors &colors = AppThemeColors::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // In the 42 px square the plain dot spans 3 to 39. The chosen one has an outer ring on 1
        // to 41, a ring in the surface colour on 4 to 38 as a gap, and its fill shrunk to 5 to 37
        // so that it doesn't cover the gap.
        const QRectF dot = QRectF(rect()).adjusted(3, 3, -3, -3);
        if (m_selected) {
            painter.setPen(QPen(colors.textPrimary, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
            painter.setPen(QPen(colors.surface, 2));
            painter.drawEllipse(dot.adjusted(1, 1, -1, -1));
        }
        // A hairline keeps the palest colours apart from the card.
        painter.setPen(QPen(colors.border, 1));
        painter.setBrush(m_color);
        painter.drawEllipse(m_selected ? dot.adjusted(2, 2, -2, -2) : dot.adjusted(0.5, 0.5, -0.5, -0.5));
        if (m_selected) {
            QPainterPath check;
            const QPointF c = dot.center();
            // The offsets are from the centre of the dot: down to the low point at (-2, 4), then
            // up to the right.
            check.moveTo(c + QPointF(-6, 0));
            check.lineTo(c + QPointF(-2, 4));
            check.lineTo(c + QPointF(6, -5));
            painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(check);
        }
        // Painted last and on the same ellipse as the selection ring, so on a focused chosen dot
        // the focus colour covers that ring.
        if (FocusRing::shown(this)) {
            painter.setPen(QPen(AppTheme::focusRing(AppTheme::isDark()), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
    }

private:
    QColor m_color;
    bool m_selected;
};
} // namespace

// m_member stays null here, which is what isEdit() tests, and the colour keeps its default from
// the header.
AddMemberPage::AddMemberPage(const QString &name, const QString &mobile, QWidget *parent)
    : Page(parent)
    , m_logic(new AddMemberLogic(nullptr, this))
{
    build(name, mobile, {});
}

AddMemberPage::AddMemberPage(SharedMember member, QWidget *parent)
    : Page(parent)
    , m_member(std::move(member))
    , m_logic(new AddMemberLogic(m_member, this))
{
    // The colour and tags must be set before build(), which draws the chips and dots from them.
    // The member must not be null, as it is dereferenced right here. m_member is declared before
    // m_logic, so the logic is constructed with the pointer already moved in.
    m_color = m_member->color;
    m_selectedTagIds = m_member->tagIds;
    build(m_member->name, m_member->mobile.value_or(QString()), m_member->address.value_or(QString()));
}

// Runs once per page, from the constructor. The widgets come first, then the choices are drawn,
// and the signals of m_logic are connected last, since their handlers use those widgets.
void AddMemberPage::build(const QString &name, const QString &mobile, const QString &address)
{
    setObjectName(QStringLiteral("addMemberPage"));
    AppTheme::setLook(this, Look::page);
    setAttribute(Qt::WA_StyledBackground);
    setClosesOnEscape(true);
    const auto texts = L();
    const QString role = DataHelper::getIdentityStr();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new AppBar(isEdit() ? texts->memberEditTitle(role) : texts->memberAddTitle(role), this);
    connect(bar, &AppBar::backRequested, this, [this] { requestClose(); });
    m_save = new QPushButton(texts->commonSave(), bar);
    m_save->setObjectName(QStringLiteral("addMemberSave"));
    AppTheme::setLook(m_save, Look::textButton);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    bar->addAction(m_save);
    layout->addWidget(bar);

    QScrollArea *scroll = ScrollColumn::area(this);
    auto *host = new QWidget;
    m_host = host;
    QVBoxLayout *content = ScrollColumn::column(host, 640, QMargins(16, 16, 16, 24), 12);

    // A save whose answer was lost is still being found out about.
    m_confirming = new QLabel(texts->writeConfirming());
    m_confirming->setObjectName(QStringLiteral("addMemberConfirming"));
    AppTypography::setRole(m_confirming, TextRole::caption, TextTone::warn);
    content->addWidget(m_confirming);

    m_name = input(QStringLiteral("addMemberName"), texts->memberNameHint());
    m_name->setText(name);
    m_nameError = new QLabel(texts->memberNameRequired(role));
    m_mobile = input(QStringLiteral("addMemberMobile"), texts->commonOptional());
    m_mobile->setMaxLength(11);
    // The validator only keeps typed characters to digits; an incomplete number is still accepted.
    // Text put in by setText() isn't filtered by it, so validateForm() tests the whole number
    // again.
    m_mobile->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_mobile));
    // Trimmed first: the length limit would cut a padded number short.
    m_mobile->setText(mobile.trimmed());
    m_mobileError = new QLabel(texts->memberPhoneInvalid());
    auto *basic = new QWidget;
    auto *basicColumn = new QVBoxLayout(basic);
    basicColumn->setContentsMargins(0, 0, 0, 0);
    basicColumn->setSpacing(12);
    basicColumn->addWidget(field(m_name, m_nameError, texts->memberNameLabel(), true));
    basicColumn->addWidget(field(m_mobile, m_mobileError, texts->memberPhoneLabel(), false));
    content->addWidget(sectionCard(texts->lessonBasicInfoLabel(), basic));

    m_address = new QPlainTextEdit;
    m_address->setObjectName(QStringLiteral("addMemberAddress"));
    m_address->setPlaceholderText(texts->commonOptional());
    m_address->setPlainText(address);
    // Tab moves on to the next field instead of putting a tab character into the address.
    m_address->setTabChangesFocus(true);
    AppTypography::setRole(m_address, TextRole::body);
    // Room for two lines of text plus 20 px: a line spacing of 18 gives 56. Longer addresses
    // scroll inside the box.
    m_address->setFixedHeight(m_address->fontMetrics().lineSpacing() * 2 + 20);
    content->addWidget(sectionCard(texts->memberAddressLabel(), m_address));

    // Hours and amount exist only when adding. In an edit these four pointers stay null, so code
    // that uses them has to test for that.
    if (!isEdit()) {
        // This lets through texts such as "." or "1.2.3" that are no number; addMemberNumber()
        // turns those away when the form is validated.
        const auto numeric = QRegularExpression(QStringLiteral("[0-9.]*"));
        m_hours = input(QStringLiteral("addMemberHours"), texts->commonOptional());
        m_hours->setMaxLength(5);
        m_hours->setValidator(new QRegularExpressionValidator(numeric, m_hours));
        m_hoursError = new QLabel(texts->memberHoursInvalid());
        m_amount = input(QStringLiteral("addMemberAmount"), texts->commonOptional());
        m_amount->setValidator(new QRegularExpressionValidator(numeric, m_amount));
        m_amountError = new QLabel(texts->memberFormInvalid());
        auto *lesson = new QWidget;
        auto *lessonColumn = new QVBoxLayout(lesson);
        lessonColumn->setContentsMargins(0, 0, 0, 0);
        lessonColumn->setSpacing(12);
        lessonColumn->addWidget(field(m_hours, m_hoursError, texts->memberHoursLabel(), false));
        lessonColumn->addWidget(field(m_amount, m_amountError, texts->memberPaymentLabel(), false));
        content->addWidget(sectionCard(texts->memberInitHoursSection(), lesson));
    }
    for (auto [edit, error] : {std::pair{m_name, m_nameError}, std::pair{m_mobile, m_mobileError},
                               std::pair{m_hours, m_hoursError}, std::pair{m_amount, m_amountError}}) {
        // Skips the hours and amount pairs in an edit, where both pointers are null.
        if (!edit)
            continue;
        // textEdited fires for the user's typing but not for setText(). Typing takes the error
        // mark away at once, and the field is judged again only by the next validateForm().
        connect(edit, &QLineEdit::textEdited, this, [this, edit, error] { setValid(edit, error, true); });
        connect(edit, &QLineEdit::returnPressed, this, [this] { save(); });
    }

    // Tags: a header with the way to the manager, then the chips.
    QWidget *tagCard = sectionCard(QString());
    // The cast relies on sectionCard() giving the card a QVBoxLayout. With neither title nor body
    // that column is still empty, so the header and chips can be added here.
    auto *tagColumn = qobject_cast<QVBoxLayout *>(tagCard->layout());
    auto *tagHeader = new QHBoxLayout;
    auto *tagTitle = new QLabel(texts->memberTagTitle(), tagCard);
    AppTypography::setRole(tagTitle, TextRole::bodyBold);
    tagHeader->addWidget(tagTitle);
    tagHeader->addStretch(1);
    auto *manage = new QPushButton(texts->commonManage() + QStringLiteral(" ›"), tagCard);
    manage->setObjectName(QStringLiteral("addMemberManageTags"));
    AppTheme::setLook(manage, Look::linkButton);
    manage->setCursor(Qt::PointingHandCursor);
    connect(manage, &QPushButton::clicked, this, [this] { openTagManager(); });
    tagHeader->addWidget(manage);
    tagColumn->addLayout(tagHeader);
    m_tagHost = new QWidget(tagCard);
    m_tagFlow = new FlowLayout(m_tagHost, 8, 8);
    m_tagFlow->setContentsMargins(0, 0, 0, 0);
    tagColumn->addWidget(m_tagHost);
    content->addWidget(tagCard);

    m_colorHost = new QWidget;
    auto *colorColumn = new QVBoxLayout(m_colorHost);
    colorColumn->setContentsMargins(0, 0, 0, 0);
    colorColumn->setSpacing(8);
    auto *dots = new QWidget(m_colorHost);
    // The flow belongs to the inner widget, not to m_colorHost; rebuildColors() gets the parent of
    // new dots back through the flow's parentWidget().
    m_colorFlow = new FlowLayout(dots, 6, 6);
    m_colorFlow->setContentsMargins(0, 0, 0, 0);
    colorColumn->addWidget(dots);
    m_colorLine = new QLabel(m_colorHost);
    m_colorLine->setObjectName(QStringLiteral("addMemberColorName"));
    m_colorLine->setWordWrap(true);
    AppTypography::setRole(m_colorLine, TextRole::caption, TextTone::sub);
    colorColumn->addWidget(m_colorLine);
    content->addWidget(sectionCard(texts->memberColorSectionLabel(), m_colorHost));
    content->addStretch(1);

    scroll->setWidget(host);
    scroll->setWidgetResizable(true);
    layout->addWidget(scroll, 1);

    // The cached tags give the page its chips without waiting; loadTags() at the end of this
    // method replaces them when the fetch returns.
    m_tags = MemberTagUtils::cached();
    rebuildTags();
    rebuildColors();
    guardTypedInput();
    followWrite(m_logic->formWrite());
    connect(m_logic, &AddMemberLogic::stateChanged, this, &AddMemberPage::showSaveState);
    // The page may have been closed by the time the logic asks for it, so a second close is held
    // back.
    connect(m_logic, &AddMemberLogic::closeRequested, this, [this](const QVariant &result) {
        if (!isClosed())
            close(result);
    });
    // stateChanged only reports changes from here on, so the starting state has to be applied by
    // hand.
    showSaveState();
    // The coroutine starts right away and goes on by itself after its task object is dropped;
    // build() returns at its first suspension.
    loadTags();
}

// An empty title gives no label and a null body leaves the column open for the caller. The card
// has no parent yet; it gets one when it is added to a layout.
QWidget *AddMemberPage::sectionCard(const QString &title, QWidget *body)
{
    auto *card = new QWidget;
    AppTheme::setLook(card, Look::card);
    card->setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(10);
    if (!title.isEmpty()) {
        auto *label = new QLabel(title, card);
        AppTypography::setRole(label, TextRole::bodyBold);
        column->addWidget(label);
    }
    if (body)
        column->addWidget(body);
    return card;
}

// Stacks label, input and error line. The input must already have its object name, because the
// error label's name is derived from it.
QWidget *AddMemberPage::field(QWidget *input, QLabel *error, const QString &label, bool required)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    const AppThemeColors &colors = AppThemeColors::current();
    auto *title = new QLabel(box);
    title->setTextFormat(Qt::RichText);
    // The label is rich text for the sake of the coloured star, so the translated text is escaped;
    // a "<" or "&" in it is then shown as typed.
    title->setText(label.toHtmlEscaped()
                   + (required ? QStringLiteral("<span style=\"color:%1\"> *</span>").arg(colors.danger.name())
                               : QString()));
    AppTypography::setRole(title, TextRole::labelStrong, TextTone::sub);
    column->addWidget(title);
    column->addWidget(input);
    // For example "addMemberMobile" gives "addMemberMobileError".
    error->setObjectName(input->objectName() + QStringLiteral("Error"));
    AppTypography::setRole(error, TextRole::caption, TextTone::danger);
    error->setVisible(false);
    column->addWidget(error);
    return box;
}

QLineEdit *AddMemberPage::input(const QString &objectName, const QString &hint)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(objectName);
    edit->setPlaceholderText(hint);
    edit->setMinimumHeight(40);
    AppTypography::setRole(edit, TextRole::body);
    return edit;
}

// Shows or clears the mark on one field: the error line, an "invalid" property and a border in the
// danger colour. Null pointers are ignored. An empty style sheet removes the field's own border
// rule and lets the inherited look return.
void AddMemberPage::setValid(QLineEdit *input, QLabel *error, bool valid)
{
    if (!input || !error)
        return;
    error->setVisible(!valid);
    input->setProperty("invalid", !valid);
    const AppThemeColors &colors = AppThemeColors::current();
    input->setStyleSheet(valid ? QString()
                               : QStringLiteral("QLineEdit { border: 1px solid %1; }").arg(colors.danger.name()));
}

void AddMemberPage::unfocus()
{
    // The casts give the list a single element type. The hours and amount entries are null in an
    // edit, hence the test in the loop.
    for (QWidget *widget : {static_cast<QWidget *>(m_name), static_cast<QWidget *>(m_mobile),
                            static_cast<QWidget *>(m_address), static_cast<QWidget *>(m_hours),
                            static_cast<QWidget *>(m_amount)}) {
        // The field lets go of the keyboard but the page keeps it, so Escape still reaches it.
        if (widget && widget->hasFocus())
            m_host->setFocus(Qt::OtherFocusReason);
    }
}

QStringList AddMemberPage::orderedSelectedTagIds() const
{
    // Walks the library, not the selection: with tags a, b, c and the choice c, a, x the result is
    // a, c. The unknown x is left out here but stays in m_selectedTagIds, so it counts again if a
    // later tag list contains it.
    QStringList ids;
    for (const MemberTag &tag : m_tags) {
        if (m_selectedTagIds.contains(tag.id))
            ids.append(tag.id);
    }
    return ids;
}

// A chosen tag can be taken off at any time; another is added only below maxTags. With five
// chosen, a sixth is refused with a toast and the selection stays as it was.
void AddMemberPage::toggleTag(const MemberTag &tag)
{
    unfocus();
    if (m_selectedTagIds.contains(tag.id)) {
        m_selectedTagIds.removeAll(tag.id);
    } else if (m_selectedTagIds.size() < maxTags) {
        m_selectedTagIds.append(tag.id);
    } else if (LoadingOverlay *overlay = LoadingOverlay::find()) {
        overlay->showToast(L()->memberTagsLimitToast(maxTags));
    }
    // Needed even after a refusal: the chip is checkable, so the click has already flipped its
    // checked state, and only new chips match m_selectedTagIds again.
    rebuildTags();
}

void AddMemberPage::rebuildTags()
{
    addMemberClear(m_tagFlow);
    const AppThemeColors &colors = AppThemeColors::current();
    const bool dark = AppTheme::isDark();
    // With no tags at all, a single link to the tag manager takes the place of the chips.
    if (m_tags.isEmpty()) {
        auto *hint = new QPushButton(L()->addMemberTagsEmpty(), m_tagHost);
        hint->setObjectName(QStringLiteral("addMemberTagsEmpty"));
        AppTheme::setLook(hint, Look::linkButton);
        hint->setCursor(Qt::PointingHandCursor);
        connect(hint, &QPushButton::clicked, this, [this] { openTagManager(); });
        m_tagFlow->addWidget(hint);
        return;
    }
    // as_const keeps the loop from detaching the implicitly shared list, which would copy it.
    for (const MemberTag &tag : std::as_const(m_tags)) {
        const bool selected = m_selectedTagIds.contains(tag.id);
        auto *chip = new QPushButton(selected ? QStringLiteral("✓ ") + tag.label : tag.label, m_tagHost);
        chip->setObjectName(QStringLiteral("addMemberTag_") + tag.id);
        chip->setCheckable(true);
        chip->setChecked(selected);
        chip->setCursor(Qt::PointingHandCursor);
        AppTypography::setRole(chip, selected ? TextRole::labelStrong : TextRole::label);
        // The tag's own colours are used only while it is chosen; other chips take the neutral
        // surface and text colours.
        const InkOnGround chipColors = StudentColors::tagChip(MemberTag::memberTagColorOf(tag.colorKey), dark);
        const QColor &ink = chipColors.ink;
        const QColor &fill = chipColors.ground;
        const QString focus = SheetParts::css(AppTheme::focusRing(dark));
        chip->setStyleSheet(
            selected ? QStringLiteral("QPushButton { background: %1; color: %2; border: 1.2px solid %2;"
                                      " border-radius: 14px; padding: 5px 12px; }"
                                      "QPushButton[focusVisible=\"true\"]:focus { border: 2px solid %3; }")
                           .arg(SheetParts::css(fill), SheetParts::css(ink), focus)
                     : QStringLiteral("QPushButton { background: %1; color: %2; border: none;"
                                      " border-radius: 14px; padding: 5px 12px; }"
                                      "QPushButton[focusVisible=\"true\"]:focus { border: 2px solid %3; }")
                           .arg(SheetParts::css(colors.surface2), SheetParts::css(colors.textSub), focus));
        // The tag is captured by value, since m_tags may be replaced while the chip lives.
        // toggleTag() gets a reference to that copy and rebuilds the chips, which works because
        // addMemberClear() defers deleting the clicked one.
        connect(chip, &QPushButton::clicked, this, [this, tag] { toggleTag(tag); });
        m_tagFlow->addWidget(chip);
    }
    // The number of rows may have changed, so the surrounding layout is told to ask for the size
    // again.
    m_tagHost->updateGeometry();
}

void AddMemberPage::rebuildColors()
{
    addMemberClear(m_colorFlow);
    const QList<QColor> palette = Constants::paletteColors();
    const QStringList names = Constants::colorNames();
    // Stays -1 when m_color is not in the palette. Then no dot is marked and the name line is
    // hidden, but m_color is kept and still goes into a save.
    int chosen = -1;
    for (int index = 0; index < palette.size(); ++index) {
        // rgba() compares the 8-bit channels; comparing the QColor objects would also take their
        // colour model into account.
        const bool selected = palette.at(index).rgba() == m_color.rgba();
        if (selected)
            chosen = index;
        auto *dot = new AddMemberColorDot(palette.at(index), selected, m_colorFlow->parentWidget());
        dot->setObjectName(QStringLiteral("addMemberColor_%1").arg(index));
        // value() gives an empty string for an index past the end, so a names list shorter than
        // the palette does no harm.
        dot->setAccessibleName(names.value(index));
        dot->setToolTip(names.value(index));
        const QColor color = palette.at(index);
        // The click rebuilds the whole row, including the dot that sent it. The colour must be
        // stored first, as the rebuild compares against m_color.
        connect(dot, &QAbstractButton::clicked, this, [this, color] {
            unfocus();
            m_color = color;
            rebuildColors();
        });
        m_colorFlow->addWidget(dot);
    }
    const QString name = chosen >= 0 ? names.value(chosen) : QString();
    m_colorLine->setText(name.isEmpty() ? QString() : L()->memberColorSelected(name));
    m_colorLine->setVisible(!name.isEmpty());
}

QCoro::Task<void> AddMemberPage::loadTags()
{
    // The page can be destroyed while the fetch is pending; the guarded pointer turns null then,
    // and no member may be touched after the wait without testing it.
    const QPointer<AddMemberPage> self(this);
    QList<MemberTag> tags = co_await MemberTagUtils::fetchTags();
    if (!self)
        co_return;
    // Only the library is replaced. m_selectedTagIds is left alone, so choices made while the
    // fetch ran are kept.
    m_tags = std::move(tags);
    rebuildTags();
}

QCoro::Task<void> AddMemberPage::openTagManager()
{
    unfocus();
    Navigator *navigator = Navigator::instance();
    if (!navigator)
        co_return;
    const QPointer<AddMemberPage> self(this);
    const QVariant result = co_await navigator->pushPageForResult(new MemberTagManager);
    if (!self)
        co_return;
    // The type of the result tells whether the manager reported anything. An empty QVariant has
    // another type, and then the library is read from the cache instead.
    const bool changed = result.metaType() == QMetaType::fromType<MemberTagManagerResult>();
    const MemberTagManagerResult managed = changed ? result.value<MemberTagManagerResult>() : MemberTagManagerResult{};
    m_tags = changed ? managed.tags : MemberTagUtils::cached();
    // Tags that are no longer in the library leave the selection first, which makes room under the
    // limit for the new ones added below.
    m_selectedTagIds.removeIf([this](const QString &id) { return !MemberTagUtils::contains(m_tags, id); });
    // Newly made tags are chosen automatically until the limit is reached. With four chosen and
    // two added, the first gets in and the second stays unchosen.
    for (const QString &id : managed.addedTagIds) {
        if (m_selectedTagIds.size() >= maxTags)
            break;
        if (!m_selectedTagIds.contains(id))
            m_selectedTagIds.append(id);
    }
    rebuildTags();
}

// Goes through the fields without stopping at the first fault, so that they are marked together,
// then shows one toast. Each setValid() call stands before its "passed && ..." line and is
// therefore never short-circuited.
bool AddMemberPage::validateForm()
{
    bool passed = true;
    const bool nameValid = !m_name->text().trimmed().isEmpty();
    setValid(m_name, m_nameError, nameValid);
    passed = passed && nameValid;
    const QString mobile = m_mobile->text().trimmed();
    // The number is optional, so an empty one passes. A mark left from earlier was already removed
    // when the user emptied the field.
    if (!mobile.isEmpty()) {
        // Eleven digits: a 1, then 3 to 9, then nine more. "12" followed by nine digits fails on
        // the second digit. Being static, the pattern is compiled once.
        static const QRegularExpression pattern(QStringLiteral("^1[3-9]\\d{9}$"));
        const bool valid = pattern.match(mobile).hasMatch();
        setValid(m_mobile, m_mobileError, valid);
        passed = passed && valid;
    }
    // The amount is checked too: a text that is no number would otherwise be sent as 0.
    for (auto [edit, error] : {std::pair{m_hours, m_hoursError}, std::pair{m_amount, m_amountError}}) {
        if (!edit || edit->text().trimmed().isEmpty())
            continue;
        const bool valid = addMemberNumber(edit->text()).has_value();
        setValid(edit, error, valid);
        passed = passed && valid;
    }
    if (!passed) {
        if (LoadingOverlay *overlay = LoadingOverlay::find())
            overlay->showToast(L()->memberFormInvalid());
    }
    return passed;
}

bool AddMemberPage::isSaving() const
{
    return m_logic->isSaving();
}

QCoro::Task<void> AddMemberPage::save()
{
    // The save button is disabled during a save, but Return in a field also leads here, so the
    // running save is tested again.
    if (m_logic->isSaving() || !validateForm())
        co_return;
    Member typed(m_name->text().trimmed());
    typed.address = m_address->toPlainText().trimmed();
    typed.mobile = m_mobile->text().trimmed();
    // In an edit there are no such fields and total and amount keep what the Member constructor
    // gave them. An empty field counts as 0.
    if (m_hours)
        typed.total = addMemberNumber(m_hours->text()).value_or(0);
    if (m_amount)
        typed.amount = addMemberNumber(m_amount->text()).value_or(0);
    typed.color = m_color;
    typed.tagIds = orderedSelectedTagIds();
    // Nothing of the page is used after this wait, so it may be gone by then. The outcome arrives
    // through the logic's closeRequested and stateChanged signals.
    co_await m_logic->save(std::move(typed));
}

// Reads both flags afresh from the logic, so it can be called at any time once build() has made
// the two widgets.
void AddMemberPage::showSaveState()
{
    m_save->setEnabled(!m_logic->isSaving());
    m_confirming->setVisible(m_logic->isConfirming());
}

#include "moc_add_member_page.cpp"
