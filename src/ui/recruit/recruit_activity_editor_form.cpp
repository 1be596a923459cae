/*
 * Builds the activity editor's form in four sections and a row of actions, and hands its contents
 * to the owner. The state is split: typed text, highlights, category and audience are held by the
 * form and collected by values(), while cover, price type, deadline and class mode belong to the
 * logic object, which the clicks change directly. refresh() copies the logic's state to the tiles,
 * chips, labels and buttons and decides which fields show; it needs the widgets of every section,
 * so it first runs at the end of the constructor. Pickers, saving and publishing are only
 * requested through signals.
 */
#include "ui/recruit/recruit_activity_editor_form.h"

#include "ui/recruit/recruit_activity_card.h"
#include "ui/recruit/recruit_highlight_list.h"
#include "ui/recruit/recruit_home_parts.h"
#include "ui/recruit/recruit_section.h"
#include "ui/recruit/recruit_text_filter.h"
#include "ui/recruit/recruit_ui.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/sheet_parts.h"
#include "ui/widgets/svg_icon.h"
#include "ui/widgets/tap_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {
constexpr int editorFormIntroMax = 2048;

// One built-in cover: its gradient, icon and label; framed while it is the chosen template.
class EditorCoverTile : public TapArea {
public:
    // The look is copied into the tile, so the tile does not depend on the lifetime of the list it
    // came from. The object name ends in the template's id, which tells the tiles apart.
    explicit EditorCoverTile(const RecruitCoverTemplate &look, QWidget *parent = nullptr)
        : TapArea(parent)
        , m_look(look)
    {
        setObjectName(QStringLiteral("recruit_cover_template_") + look.id);
        setAccessibleName(QStringLiteral("封面模板：") + look.label);
        setToolTip(look.label);
        setFixedSize(82, 72);
        setCursor(Qt::PointingHandCursor);
    }
    QString templateId() const { return m_look.id; }
    // The frame exists only as paint, so the chosen state is also put in the accessible
    // description for screen readers.
    void setFramed(bool framed)
    {
        m_framed = framed;
        setAccessibleDescription(framed ? QStringLiteral("已选") : QString());
        update();
    }
    bool isFramed() const { return m_framed; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // One pixel is left free all round because the 2 pixel frame is centred on the box's edge
        // and would otherwise be cut by the widget's border.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        QLinearGradient gradient(box.topLeft(), box.bottomRight());
        gradient.setColorAt(0, m_look.first);
        gradient.setColorAt(1, m_look.second);
        QPainterPath path;
        path.addRoundedRect(box, 10, 10);
        painter.fillPath(path, gradient);
        const QColor ink = AppTheme::onImage();
        // In the 82x72 tile the box runs from (1, 1) and is 80x70, so the 24 pixel icon covers x
        // 29 to 53 and y 11 to 35; the label's area starts below it at y 39.
        painter.drawPixmap(QPointF(box.center().x() - 12, box.top() + 10),
                           SvgIcon::pixmap(m_look.icon, QSize(24, 24), devicePixelRatioF(), ink));
        painter.setPen(ink);
        painter.setFont(AppTypography::font(TextRole::smallStrong, font()));
        painter.drawText(box.adjusted(4, 38, -4, -4), Qt::AlignHCenter | Qt::AlignTop, m_look.label);
        if (m_framed) {
            // The main text colour: dark on the light theme, and still seen on the dark one.
            painter.setPen(QPen(AppThemeColors::current().textPrimary, 2));
            painter.drawRoundedRect(box, 10, 10);
        }
        paintInteraction(painter, box, 10, AppThemeColors::current().textPrimary);
    }

private:
    RecruitCoverTemplate m_look;
    bool m_framed = false;
};

// A filled box showing a chosen text (or a grey placeholder) and a down arrow.
class EditorSelectionField : public TapArea {
public:
    using TapArea::TapArea;

protected:
    // Paints just the box. The text and the arrow are child widgets that selectionField lays over
    // it. The half pixel inset puts the 1 pixel border on pixel centres, which keeps its straight
    // sides sharp.
    void paintEvent(QPaintEvent *) override
    {
        const AppThemeColors &c = AppThemeColors::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(c.border, 1));
        painter.setBrush(c.surface2);
        painter.drawRoundedRect(box, 10, 10);
        paintInteraction(painter, box, 10, c.textPrimary);
    }
};

QLabel *editorFormLabel(const QString &text, TextRole role, TextTone tone)
{
    QLabel *label = RecruitUi::label(text, role, tone);
    label->setWordWrap(true);
    return label;
}

// Qt does not re-evaluate style sheet rules that depend on a dynamic property when the property
// changes. Unpolishing and polishing again makes the new value of "selected" show.
void editorFormRepolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}
} // namespace

// The logic is used at once and again by later clicks, so it must not be null and has to live as
// long as the form is in use. Category and audience are stored before anything is built; the text
// fields can be filled only after the build methods have created them.
RecruitActivityEditorForm::RecruitActivityEditorForm(RecruitActivityEditorLogic *logic, QWidget *parent)
    : QWidget(parent)
    , m_logic(logic)
{
    setObjectName(QStringLiteral("recruit_activity_editor_form"));
    const RecruitActivityForm initial = logic->initialForm();
    m_category = initial.category;
    m_audience = initial.audience;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(buildCoverSection());
    column->addWidget(buildBasicSection());
    column->addWidget(buildPriceSection());
    column->addWidget(buildClassSection());
    column->addWidget(buildActions());

    // These calls come before the connections below, so filling in the stored values does not emit
    // edited() as if the user had typed. The highlights are missing here because buildBasicSection
    // passes them to their list directly.
    m_title->setText(initial.title);
    m_intro->setPlainText(initial.intro);
    m_activityPrice->setText(initial.activityPrice);
    m_originalPrice->setText(initial.originalPrice);
    m_priceNote->setText(initial.priceNote);
    m_quota->setText(initial.quota);
    m_schedule->setText(initial.schedule);
    m_address->setText(initial.address);
    for (QLineEdit *edit : {m_title, m_activityPrice, m_originalPrice, m_priceNote, m_quota, m_schedule, m_address})
        connect(edit, &QLineEdit::textChanged, this, &RecruitActivityEditorForm::edited);
    // characterCount() includes the document's closing paragraph mark, hence the - 1. After a
    // paste that makes 2050 characters, the last two are removed, wherever the paste went in. The
    // removal fires textChanged again, and that inner call emits edited(); the outer one returns
    // so that the signal is not sent twice.
    connect(m_intro, &QPlainTextEdit::textChanged, this, [this] {
        // The limit stops typing and pasting alike.
        if (m_intro->document()->characterCount() - 1 > editorFormIntroMax) {
            QTextCursor cursor(m_intro->document());
            cursor.setPosition(editorFormIntroMax);
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            return;
        }
        Q_EMIT edited();
    });
    // Needed even for a new form: the publish button and the deadline label have no text yet, and
    // every optional field is still in place.
    refresh();
}

// Returns the text as typed, without trimming or checking, and includes fields that are hidden at
// the moment: a price entered before switching to another price type is still in the result.
// Cover, price type, deadline and class mode are not part of it; they are in the logic's activity.
RecruitActivityForm RecruitActivityEditorForm::values() const
{
    RecruitActivityForm form;
    form.title = m_title->text();
    form.category = m_category;
    form.audience = m_audience;
    form.intro = m_intro->toPlainText();
    form.highlights = m_highlights->joined();
    form.activityPrice = m_activityPrice->text();
    form.originalPrice = m_originalPrice->text();
    form.priceNote = m_priceNote->text();
    form.schedule = m_schedule->text();
    form.address = m_address->text();
    form.quota = m_quota->text();
    return form;
}

void RecruitActivityEditorForm::setCategory(const QString &category)
{
    // The value is stored and shown before edited() goes out, so a listener that calls values()
    // already gets the new category. The signal is sent even when the same category is chosen
    // again.
    m_category = category;
    refresh();
    Q_EMIT edited();
}

void RecruitActivityEditorForm::setAudience(const QString &audience)
{
    // Same order as in setCategory: store, show, then tell the listeners. The whole choice is one
    // string, which replaces the previous one.
    m_audience = audience;
    refresh();
    Q_EMIT edited();
}

// Returns the box around label and editor. A caller that has to hide the field keeps this box, as
// with m_priceNoteBox and m_addressBox, because hiding the editor alone would leave its label
// behind. The box has no parent until it is added to a layout.
QWidget *RecruitActivityEditorForm::field(const QString &label, QWidget *editor)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(editorFormLabel(label, TextRole::labelStrong, TextTone::sub));
    layout->addWidget(editor);
    return box;
}

QLineEdit *RecruitActivityEditorForm::lineEdit(const QString &name, const QString &hint, int maxLength)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    // A maxLength of 0 leaves Qt's own default in place. The price and quota fields pass 0 and
    // have a text filter instead.
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    edit->setMinimumHeight(40);
    AppTypography::setRole(edit, TextRole::body);
    return edit;
}

// Appends its buttons to chips in label order, and the position of a label is the value passed to
// choose. The order of the labels is therefore part of the data: inserting or moving one changes
// the number that is stored.
QWidget *RecruitActivityEditorForm::choiceRow(const QString &name, const QStringList &labels,
                                              std::function<void(qint64)> choose, QList<QPushButton *> &chips)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (qsizetype i = 0; i < labels.size(); ++i) {
        auto *chip = new QPushButton(labels[i]);
        chip->setObjectName(name + QString::number(i));
        chip->setCursor(Qt::PointingHandCursor);
        chip->setProperty("compact", true);
        chip->setMinimumHeight(36);
        AppTheme::setLook(chip, Look::chip);
        AppTypography::setRole(chip, TextRole::label);
        // The click only reports the index; the button does not mark itself. Its "selected"
        // property changes when refresh() reads the value back from the logic. Both choose and i
        // are copied, as they outlive this call.
        connect(chip, &QPushButton::clicked, this, [choose, i] { choose(i); });
        layout->addWidget(chip);
        chips << chip;
    }
    layout->addStretch(1);
    return row;
}

// Creates the label too and returns it through text, so that showSelection can change it later.
// The area itself is returned for the caller to connect its click.
TapArea *RecruitActivityEditorForm::selectionField(const QString &name, const QString &placeholder,
                                                   RecruitClampedLabel *&text)
{
    auto *area = new EditorSelectionField;
    area->setObjectName(name);
    area->setCursor(Qt::PointingHandCursor);
    auto *layout = new QHBoxLayout(area);
    layout->setContentsMargins(12, 10, 10, 10);
    layout->setSpacing(6);
    text = new RecruitClampedLabel(placeholder, 2);
    text->setObjectName(name + QStringLiteral("_text"));
    AppTypography::setRole(text, TextRole::body, TextTone::mute);
    // Room for the two lines a long choice takes, so the pair stays level whatever is chosen.
    const int line = QFontMetrics(AppTypography::font(TextRole::body, text->font())).lineSpacing();
    // The 20 is the layout's top and bottom margin of 10 each: with a line spacing of 20 the field
    // is 60 high.
    area->setFixedHeight(2 * line + 20);
    text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(text, 1);
    auto *arrow = new QLabel;
    arrow->setPixmap(SvgIcon::pixmap(RecruitHomeParts::recruitIconPath(QStringLiteral("expand")), QSize(18, 18),
                                     devicePixelRatioF(), AppThemeColors::current().textSub));
    layout->addWidget(arrow);
    return area;
}

void RecruitActivityEditorForm::showSelection(RecruitClampedLabel *label, const QString &text, const QString &placeholder)
{
    // A choice made of spaces only counts as none and shows the placeholder in the muted tone. The
    // tone is set on every call because the label may go from placeholder to choice and back.
    const QString shown = text.trimmed();
    label->setFullText(shown.isEmpty() ? placeholder : shown);
    AppTypography::setRole(label, TextRole::body, shown.isEmpty() ? TextTone::mute : TextTone::primary);
}

QWidget *RecruitActivityEditorForm::buildCoverSection()
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(editorFormLabel(QStringLiteral("可以直接使用内置封面，也可以上传自己的图片；上传图片会按16:9居中裁切展示。"),
                                      TextRole::small, TextTone::sub));
    auto *strip = new QWidget;
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (const RecruitCoverTemplate &look : RecruitUi::coverTemplates()) {
        auto *tile = new EditorCoverTile(look);
        // The id is copied into the lambda since it is needed long after the loop. The click
        // changes the logic alone; the frame moves to the new tile at the next refresh().
        connect(tile, &TapArea::clicked, this, [this, id = look.id] { m_logic->chooseTemplate(id); });
        row->addWidget(tile);
        m_tiles << tile;
    }
    row->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("recruit_cover_templates"));
    scroll->setWidget(strip);
    // Lets the strip grow to the full width of the view, where the stretch keeps the tiles at the
    // left. In a narrower view the fixed tile sizes hold the strip wider than the view, and the
    // horizontal bar appears.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    AppTheme::setLook(scroll, Look::clearScroll);
    const AppThemeColors &c = AppThemeColors::current();
    scroll->horizontalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:horizontal { background: transparent; height: 8px; margin-top: 2px; }"
                       "QScrollBar::handle:horizontal { background: %1; border-radius: 3px; min-width: 24px; }"
                       "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }"
                       "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: transparent; }")
            .arg(SheetParts::css(c.borderSoft)));
    // 72 is the tile height; the other 10 are the bar's 8 pixels and its 2 pixel margin. Change
    // these together with the tile size and the style above, or the tiles get cut, since vertical
    // scrolling has no bar.
    scroll->setFixedHeight(72 + 10);
    layout->addWidget(scroll);
    m_upload = RecruitHomeParts::outlinedButton(QStringLiteral("上传自定义封面"), QStringLiteral("upload"));
    m_upload->setObjectName(QStringLiteral("recruit_cover_upload"));
    connect(m_upload, &QPushButton::clicked, this, &RecruitActivityEditorForm::coverPickRequested);
    layout->addWidget(m_upload);
    auto *section = new RecruitSection(QStringLiteral("活动封面"), content);
    section->setObjectName(QStringLiteral("recruit_cover_section"));
    return section;
}

QWidget *RecruitActivityEditorForm::buildBasicSection()
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    m_title = lineEdit(QStringLiteral("recruit_title_field"), QStringLiteral("例如：暑期钢琴体验营"), 64);
    layout->addWidget(field(QStringLiteral("活动名称 *"), m_title));

    auto *pickers = new QHBoxLayout;
    pickers->setSpacing(12);
    // m_categoryText is filled in by this call, and m_audienceText by the one below. refresh()
    // writes to both labels, so both calls must come before it.
    auto *category = selectionField(QStringLiteral("recruit_category_selector"), QStringLiteral("请选择"), m_categoryText);
    category->setAccessibleName(QStringLiteral("活动类型"));
    connect(category, &TapArea::clicked, this, &RecruitActivityEditorForm::categoryRequested);
    auto *audience = selectionField(QStringLiteral("recruit_audience_selector"), QStringLiteral("可多选"), m_audienceText);
    audience->setAccessibleName(QStringLiteral("适合人群"));
    connect(audience, &TapArea::clicked, this, &RecruitActivityEditorForm::audienceRequested);
    pickers->addWidget(field(QStringLiteral("活动类型"), category), 1);
    pickers->addWidget(field(QStringLiteral("适合人群"), audience), 1);
    layout->addLayout(pickers);

    m_intro = new QPlainTextEdit;
    m_intro->setObjectName(QStringLiteral("recruit_intro_field"));
    m_intro->setPlaceholderText(QStringLiteral("说明活动内容、教学方式和学员能获得什么"));
    // Tab moves on to the next field instead of putting a tab character in the text.
    m_intro->setTabChangesFocus(true);
    AppTypography::setRole(m_intro, TextRole::body);
    const int line = QFontMetrics(AppTypography::font(TextRole::body, m_intro->font())).lineSpacing();
    // Between two and five lines high, plus 24 for the surroundings of the text: with a line
    // spacing of 20 that is 64 to 124. Longer text scrolls.
    m_intro->setMinimumHeight(2 * line + 24);
    m_intro->setMaximumHeight(5 * line + 24);
    layout->addWidget(field(QStringLiteral("活动介绍"), m_intro));

    // The starting highlights come from the logic's activity, not from the initial form;
    // afterwards values() reads them back from this list.
    m_highlights = new RecruitHighlightList(m_logic->activity().highlights);
    layout->addWidget(m_highlights);
    auto *section = new RecruitSection(QStringLiteral("活动信息"), content);
    section->setObjectName(QStringLiteral("recruit_basic_section"));
    return section;
}

QWidget *RecruitActivityEditorForm::buildPriceSection()
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    // The positions are the stored price types: 0 free, 1 fixed price, 2 ask on site. refresh()
    // relies on the same numbers when it picks the fields to show.
    layout->addWidget(choiceRow(QStringLiteral("recruit_price_type_"),
                                {QStringLiteral("免费"), QStringLiteral("固定价格"), QStringLiteral("到店咨询")},
                                [this](qint64 type) { m_logic->setPriceType(type); }, m_priceChips));

    // Both prices share one parent widget, so refresh() shows or hides them in a single step.
    m_amounts = new QWidget;
    auto *amounts = new QHBoxLayout(m_amounts);
    amounts->setContentsMargins(0, 0, 0, 0);
    amounts->setSpacing(12);
    m_activityPrice = lineEdit(QStringLiteral("recruit_activity_price_field"), QStringLiteral("0.00"), 0);
    m_originalPrice = lineEdit(QStringLiteral("recruit_original_price_field"), QStringLiteral("选填"), 0);
    for (QLineEdit *amount : {m_activityPrice, m_originalPrice}) {
        // Prices and quota use the same filter class and differ in the function it gets. The
        // filter is a child of its field and is deleted with it. The input method hints are no
        // substitute: they suggest a keyboard layout but do not restrict what is entered.
        amount->setValidator(new RecruitTextFilter(&RecruitActivityEditorLogic::moneyPrefix, amount));
        amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    }
    amounts->addWidget(field(QStringLiteral("活动价 *"), m_activityPrice), 1);
    amounts->addWidget(field(QStringLiteral("原价"), m_originalPrice), 1);
    layout->addWidget(m_amounts);

    m_priceNote = lineEdit(QStringLiteral("recruit_price_note_field"), QStringLiteral("例如：含材料费 / 到店了解优惠"), 128);
    m_priceNoteBox = field(QStringLiteral("价格说明"), m_priceNote);
    layout->addWidget(m_priceNoteBox);

    m_quota = lineEdit(QStringLiteral("recruit_quota_field"), QStringLiteral("不填表示不限名额"), 0);
    m_quota->setValidator(new RecruitTextFilter(&RecruitActivityEditorLogic::digitsOnly, m_quota));
    m_quota->setInputMethodHints(Qt::ImhDigitsOnly);
    layout->addWidget(field(QStringLiteral("招生名额"), m_quota));

    auto *deadline = new QHBoxLayout;
    deadline->setSpacing(4);
    // Left blank here; refresh() writes the date or the text for no limit.
    m_deadline = editorFormLabel(QString(), TextRole::body, TextTone::primary);
    m_deadline->setObjectName(QStringLiteral("recruit_deadline_text"));
    deadline->addWidget(m_deadline, 1);
    auto *set = new QPushButton(QStringLiteral("设置"));
    set->setObjectName(QStringLiteral("recruit_deadline_set"));
    set->setCursor(Qt::PointingHandCursor);
    AppTheme::setLook(set, Look::textButton);
    connect(set, &QPushButton::clicked, this, &RecruitActivityEditorForm::deadlineRequested);
    deadline->addWidget(set);
    m_deadlineClear = new QPushButton(QStringLiteral("清除"));
    m_deadlineClear->setObjectName(QStringLiteral("recruit_deadline_clear"));
    m_deadlineClear->setCursor(Qt::PointingHandCursor);
    AppTheme::setLook(m_deadlineClear, Look::textButton);
    // An empty optional stands for no deadline. refresh() hides this button when the deadline's
    // text is empty, so it is offered only while there is something to clear.
    connect(m_deadlineClear, &QPushButton::clicked, this, [this] { m_logic->setDeadline(std::nullopt); });
    deadline->addWidget(m_deadlineClear);
    layout->addLayout(deadline);
    auto *section = new RecruitSection(QStringLiteral("价格与名额"), content);
    section->setObjectName(QStringLiteral("recruit_price_section"));
    return section;
}

QWidget *RecruitActivityEditorForm::buildClassSection()
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    // Position 0 is offline and 1 is online. The address box built below is shown by refresh() for
    // 0 alone.
    layout->addWidget(choiceRow(QStringLiteral("recruit_class_mode_"), {QStringLiteral("线下"), QStringLiteral("线上")},
                                [this](qint64 mode) { m_logic->setClassMode(mode); }, m_classChips));
    m_schedule = lineEdit(QStringLiteral("recruit_schedule_field"), QStringLiteral("例如：周六 10:00-11:00，报名后协商"), 256);
    layout->addWidget(field(QStringLiteral("时间说明"), m_schedule));
    m_address = lineEdit(QStringLiteral("recruit_address_field"), QStringLiteral("填写大致区域即可，详细地址可报名后告知"), 256);
    m_addressBox = field(QStringLiteral("上课地点"), m_address);
    layout->addWidget(m_addressBox);
    auto *section = new RecruitSection(QStringLiteral("上课安排"), content);
    section->setObjectName(QStringLiteral("recruit_class_section"));
    return section;
}

QWidget *RecruitActivityEditorForm::buildActions()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(12);
    m_save = new QPushButton(QStringLiteral("保存"));
    m_save->setObjectName(QStringLiteral("recruit_save_button"));
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setMinimumHeight(46);
    AppTypography::setRole(m_save, TextRole::bodyStrong);
    connect(m_save, &QPushButton::clicked, this, &RecruitActivityEditorForm::saveRequested);
    // Has no caption yet because the logic supplies it: refresh() takes it from publishText().
    m_publish = new QPushButton;
    m_publish->setObjectName(QStringLiteral("recruit_publish_button"));
    m_publish->setCursor(Qt::PointingHandCursor);
    m_publish->setMinimumHeight(46);
    AppTheme::setLook(m_publish, Look::primaryButton);
    AppTypography::setRole(m_publish, TextRole::bodyStrong);
    connect(m_publish, &QPushButton::clicked, this, &RecruitActivityEditorForm::publishRequested);
    layout->addWidget(m_save, 1);
    layout->addWidget(m_publish, 1);
    return row;
}

// Safe to repeat at any time as far as typing goes: it does not write to the input fields, so
// cursor and text stay put, and it does not emit edited(). The sections must already be in their
// layouts, since setVisible(true) on a widget without a parent would open it as a window.
void RecruitActivityEditorForm::refresh()
{
    const RecruitActivity &activity = m_logic->activity();
    for (TapArea *area : std::as_const(m_tiles)) {
        // The cast holds because buildCoverSection puts nothing but EditorCoverTile objects into
        // m_tiles. Anything else added there would break it.
        auto *tile = static_cast<EditorCoverTile *>(area);
        // Both conditions are needed: with an uploaded cover (coverType 1) the activity may still
        // name a template, and no tile must be framed then.
        tile->setFramed(activity.coverType == 0 && tile->templateId() == activity.coverTemplate);
    }
    m_upload->setText(activity.coverType == 1 ? QStringLiteral("更换自定义封面") : QStringLiteral("上传自定义封面"));
    showSelection(m_categoryText, m_category, QStringLiteral("请选择"));
    showSelection(m_audienceText, m_audience, QStringLiteral("可多选"));
    for (qsizetype i = 0; i < m_priceChips.size(); ++i) {
        // With priceType 2 the third chip is selected and the first two are cleared. A value
        // outside 0 to 2 leaves all three unselected.
        m_priceChips[i]->setProperty("selected", i == activity.priceType);
        editorFormRepolish(m_priceChips[i]);
    }
    // Type 0 shows neither prices nor note, 1 shows both, and 2 shows just the note. Hiding keeps
    // the text, so it is back when the type is switched back.
    m_amounts->setVisible(activity.priceType == 1);
    m_priceNoteBox->setVisible(activity.priceType == 1 || activity.priceType == 2);
    const QString deadline = recruitDateText(activity.signupDeadline, true);
    m_deadline->setText(QStringLiteral("报名截止：") + (deadline.isEmpty() ? QStringLiteral("不限") : deadline));
    m_deadlineClear->setVisible(!deadline.isEmpty());
    for (qsizetype i = 0; i < m_classChips.size(); ++i) {
        m_classChips[i]->setProperty("selected", i == activity.classMode);
        editorFormRepolish(m_classChips[i]);
    }
    m_addressBox->setVisible(activity.classMode == 0);
    m_publish->setText(m_logic->publishText());
    // Both buttons are off while a save is running, so a second one cannot be started from here;
    // the input fields stay editable. They come back on only when refresh() runs after isSaving()
    // has turned false.
    m_save->setEnabled(!m_logic->isSaving());
    m_publish->setEnabled(!m_logic->isSaving());
}
