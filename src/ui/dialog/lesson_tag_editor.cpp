/*
 * Lets the user create or edit a lesson tag on a page of its own and returns it to the awaiting
 * caller. LessonTagEditorLogic holds the name, tab, icon and colour; the inputs write to it, and
 * its changed signal makes refresh show the right section and repaint. The preview and the cells
 * store no selection but ask the logic each time they paint. Saving closes the page with the tag
 * as its result, which open turns back into an optional tag.
 */
#include "ui/dialog/lesson_tag_editor.h"

#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "core/util/lesson_tag_utils.h"
#include "ui/dialog/lesson_tag_editor_logic.h"
#include "ui/routers/navigator.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/focus_ring.h"
#include "ui/widgets/hover_button.h"
#include "ui/widgets/lesson_tag_glyph.h"
#include "ui/widgets/line_glyph.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/segmented_control.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QValidator>
#include <functional>

namespace {
constexpr int lessonTagEditorColumnWidth = 560;
constexpr int previewSize = 68;

// Refuses a fifth character and the characters a tag string cannot carry.
class NameValidator : public QValidator {
public:
    using QValidator::QValidator;
    // There is no Intermediate answer, so QLineEdit refuses a keystroke or paste that would make
    // the name unacceptable, and that edit does not reach the logic.
    State validate(QString &input, int &) const override
    {
        return LessonTagEditorLogic::isNameAcceptable(input) ? Acceptable : Invalid;
    }
};

// The tag as it will look: the chosen colour with the icon or the name's first character.
class Preview : public QWidget {
public:
    // Everything shown is read from the logic while painting, so a call to update is enough after
    // a change. The logic is borrowed and must outlive this widget; the page owns both.
    explicit Preview(LessonTagEditorLogic *logic, QWidget *parent)
        : QWidget(parent)
        , m_logic(logic)
    {
        setObjectName(QStringLiteral("lessonTagEditorPreview"));
        setFixedSize(previewSize, previewSize);
        // setGraphicsEffect makes the widget the owner of the effect; the pointer is kept only to
        // recolour it.
        m_glow = new QGraphicsDropShadowEffect(this);
        m_glow->setBlurRadius(18);
        m_glow->setOffset(0, 6);
        setGraphicsEffect(m_glow);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Gray stands in when the selected colour cannot be parsed.
        const QColor color = LessonTag::hexToColor(m_logic->selectedColor()).value_or(Qt::gray);
        QColor shadow = color;
        shadow.setAlphaF(0.4f);
        m_glow->setColor(shadow);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(QRectF(rect()), 18, 18);
        // An icon takes precedence over text. The inset of 19 leaves it 68 - 38 = 30 pixels
        // square.
        if (const std::optional<QString> icon = m_logic->previewIcon()) {
            LessonTagGlyph::paint(p, QRectF(rect()).adjusted(19, 19, -19, -19), *icon, Qt::white);
            return;
        }
        QFont f(font());
        f.setPixelSize(28);
        f.setWeight(QFont::Bold);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, m_logic->previewText());
    }

private:
    LessonTagEditorLogic *m_logic;
    QGraphicsDropShadowEffect *m_glow;
};

// One icon cell of the grid; the chosen one is filled with the tag's colour.
class IconCell : public HoverButton {
public:
    // A cell knows only its own key and compares it with the logic's choice when painting. After a
    // new pick both the old and the new cell must therefore be repainted, which refresh does by
    // updating them all.
    IconCell(QString key, LessonTagEditorLogic *logic, QWidget *parent)
        : HoverButton(parent)
        , m_key(std::move(key))
        , m_logic(logic)
    {
        setObjectName(QStringLiteral("lessonTagIcon_") + m_key);
        setAccessibleName(m_key);
        setFixedSize(48, 48);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppThemeColors &c = AppThemeColors::of(this);
        const bool chosen = m_logic->selectedIcon() == m_key;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (chosen) {
            p.setPen(Qt::NoPen);
            // The chosen cell takes the tag's colour, so it has to be repainted when the colour
            // changes, not only when the icon does.
            p.setBrush(LessonTag::hexToColor(m_logic->selectedColor()).value_or(c.primary));
        } else {
            p.setPen(QPen(underMouse() ? c.primary : c.border, 1));
            p.setBrush(c.surface2);
        }
        p.drawRoundedRect(box, 12, 12);
        // Drawn over the fill, so a chosen cell shows its focus too. The ring lies 1 pixel further
        // in and its radius drops from 12 to 11 to stay parallel to the edge.
        if (FocusRing::shown(this)) {
            p.setPen(QPen(AppTheme::focusRing(AppTheme::isDark()), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 11, 11);
        }
        // The glyph gets 48 - 2 - 26 = 20 pixels in each direction.
        LessonTagGlyph::paint(p, box.adjusted(13, 13, -13, -13), m_key, chosen ? Qt::white : c.textSub);
    }

private:
    QString m_key;
    LessonTagEditorLogic *m_logic;
};

// One colour of the palette as a circle; the chosen one has a ring and a tick.
class ColorCircle : public HoverButton {
public:
    // The object name leaves out the first character of the colour string, while the accessible
    // name keeps it whole.
    ColorCircle(QString color, LessonTagEditorLogic *logic, QWidget *parent)
        : HoverButton(parent)
        , m_color(std::move(color))
        , m_logic(logic)
    {
        setObjectName(QStringLiteral("lessonTagColor_") + m_color.mid(1));
        setAccessibleName(m_color);
        setFixedSize(44, 44);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppThemeColors &c = AppThemeColors::of(this);
        // Case is ignored so that a colour written #ff8800 still marks the circle for #FF8800.
        const bool chosen = m_logic->selectedColor().compare(m_color, Qt::CaseInsensitive) == 0;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF circle = QRectF(rect()).adjusted(5, 5, -5, -5);
        p.setPen(Qt::NoPen);
        // There is no fallback here as in the preview, so each colour given to a circle must be
        // one that hexToColor can parse.
        p.setBrush(*LessonTag::hexToColor(m_color));
        p.drawEllipse(circle);
        if (chosen) {
            p.setPen(QPen(c.textPrimary, 3));
            p.setBrush(Qt::NoBrush);
            // The inset is half the pen's width, which keeps the ring inside the widget. It covers
            // 0 to 3 from the edge and the circle starts at 5, leaving a gap of 2.
            p.drawEllipse(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
            LineGlyph::paint(p, LineGlyph::Shape::check, circle.adjusted(9, 9, -9, -9), Qt::white, 2.5);
        } else if (FocusRing::shown(this) || underMouse()) {
            // Focus wins over hover in the choice of colour. The chosen circle does not get here
            // and keeps its own ring.
            p.setPen(QPen(FocusRing::shown(this) ? AppTheme::focusRing(AppTheme::isDark()) : c.border, 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
        }
    }

private:
    QString m_color;
    LessonTagEditorLogic *m_logic;
};

// Plain text keeps QLabel from reading a heading that happens to look like markup as rich text.
QLabel *lessonTagEditorSectionLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    AppTypography::setRole(label, TextRole::labelStrong);
    return label;
}

QFrame *sectionCard(const QString &name, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(name);
    AppTheme::setLook(card, Look::card);
    return card;
}

// A card under its heading; the rest goes into its column.
QFrame *headedSection(const QString &name, const QString &heading, int spacing, QWidget *parent)
{
    QFrame *card = sectionCard(name, parent);
    // gridSection casts this layout back to QVBoxLayout, so the type may not change here alone.
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(spacing);
    column->addWidget(lessonTagEditorSectionLabel(heading, card));
    return card;
}

// A headed card with one cell a value, six to a row; a click on a cell picks its value.
QFrame *gridSection(const QString &name, const QString &heading, const QStringList &values, QWidget *parent,
                    const std::function<QAbstractButton *(const QString &, QWidget *)> &makeCell,
                    const std::function<void(const QString &)> &pick)
{
    QFrame *card = headedSection(name, heading, 12, parent);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    for (int index = 0; index < values.size(); ++index) {
        // The click handler outlives this call, so it captures copies of the value and of pick.
        // makeCell is used only within the loop and can stay a reference.
        const QString value = values.at(index);
        QAbstractButton *cell = makeCell(value, card);
        QObject::connect(cell, &QAbstractButton::clicked, cell, [pick, value] { pick(value); });
        // Index 7 lands in row 1, column 1.
        grid->addWidget(cell, index / 6, index % 6, Qt::AlignCenter);
    }
    // layout() returns a plain QLayout, which has no addLayout; the cast holds because
    // headedSection installs a QVBoxLayout.
    static_cast<QVBoxLayout *>(card->layout())->addLayout(grid);
    return card;
}
} // namespace

// The logic is created before any widget, since the title, the name field, the preview and the
// cells all read from it. The connection to refresh is made only after all the sections exist,
// because refresh uses every one of them.
LessonTagEditor::LessonTagEditor(std::optional<LessonTag> tag, QWidget *parent)
    : Page(parent)
    , m_logic(new LessonTagEditorLogic(std::move(tag), this))
{
    setObjectName(QStringLiteral("lessonTagEditor"));
    AppTheme::setLook(this, Look::page);
    const auto t = L();

    auto *bar = new AppBar(m_logic->isEditing() ? t->tagEditTitle() : t->tagCreateTitle(), this);
    auto *saveButton = new QPushButton(t->actionSave(), bar);
    saveButton->setObjectName(QStringLiteral("lessonTagEditorSave"));
    AppTheme::setLook(saveButton, Look::textButton);
    saveButton->setCursor(Qt::PointingHandCursor);
    bar->addAction(saveButton);
    // Back asks through requestClose, as Escape does, while a successful save closes directly.
    connect(bar, &AppBar::backRequested, this, [this] { requestClose(); });
    connect(saveButton, &QPushButton::clicked, this, &LessonTagEditor::save);

    QScrollArea *scroll = ScrollColumn::area(this);
    auto *content = new QWidget;
    QVBoxLayout *column = ScrollColumn::column(content, lessonTagEditorColumnWidth, {16, 16, 16, 24}, 16);
    // The cards need the widget that holds the column as their parent, which need not be the
    // scroll area's content itself.
    QWidget *inner = column->parentWidget();
    scroll->setWidget(content);

    // The preview with the name field beside it.
    QFrame *previewCard = sectionCard(QStringLiteral("lessonTagEditorPreviewCard"), inner);
    auto *previewRow = new QHBoxLayout(previewCard);
    previewRow->setContentsMargins(18, 18, 18, 18);
    previewRow->setSpacing(16);
    m_preview = new Preview(m_logic, previewCard);
    previewRow->addWidget(m_preview, 0, Qt::AlignVCenter);
    auto *nameColumn = new QVBoxLayout;
    nameColumn->setSpacing(8);
    auto *caption = new QLabel(t->tagNameOptional(), previewCard);
    caption->setTextFormat(Qt::PlainText);
    AppTypography::setRole(caption, TextRole::caption, TextTone::sub);
    // The text is set before textChanged is connected, so opening the page does not count as a
    // change of name.
    m_name = new QLineEdit(m_logic->name(), previewCard);
    m_name->setObjectName(QStringLiteral("lessonTagEditorName"));
    m_name->setPlaceholderText(t->tagInputNameHint());
    m_name->setValidator(new NameValidator(m_name));
    m_name->setFixedHeight(44);
    AppTypography::setRole(m_name, TextRole::bodyLarge);
    nameColumn->addWidget(caption);
    nameColumn->addWidget(m_name);
    previewRow->addLayout(nameColumn, 1);
    column->addWidget(previewCard);
    // refresh does not write to this field, so textChanged cannot loop back through the logic.
    connect(m_name, &QLineEdit::textChanged, m_logic, &LessonTagEditorLogic::setName);
    connect(m_name, &QLineEdit::returnPressed, this, &LessonTagEditor::save);

    m_tabs = new SegmentedControl({t->tagTabText(), t->tagTabIcon()}, QStringLiteral("lessonTagEditorTab"),
                                  40, inner);
    m_tabs->setObjectName(QStringLiteral("lessonTagEditorTabs"));
    column->addWidget(m_tabs);
    // A click goes to the logic first; the sections switch when its changed signal reaches
    // refresh.
    connect(m_tabs, &SegmentedControl::segmentClicked, m_logic, &LessonTagEditorLogic::setTabIndex);

    // The text tab only explains; the name field above is what it uses.
    m_textSection = headedSection(QStringLiteral("lessonTagEditorTextSection"), t->tagTextSectionLabel(), 6, inner);
    auto *textHint = new QLabel(t->tagTextSectionHint(), m_textSection);
    textHint->setTextFormat(Qt::PlainText);
    textHint->setWordWrap(true);
    AppTypography::setRole(textHint, TextRole::caption, TextTone::sub);
    m_textSection->layout()->addWidget(textHint);
    column->addWidget(m_textSection);

    // Both functions reach the logic through the captured page. The cells are children of the
    // section, which is how refresh finds them.
    m_iconSection = gridSection(
        QStringLiteral("lessonTagEditorIconSection"), t->tagSelectIcon(), LessonTagUtils::iconKeys(), inner,
        [this](const QString &key, QWidget *parent) { return new IconCell(key, m_logic, parent); },
        [this](const QString &key) { m_logic->selectIcon(key); });
    column->addWidget(m_iconSection);

    m_colorSection = gridSection(
        QStringLiteral("lessonTagEditorColorSection"), t->tagSelectColor(), LessonTagEditorLogic::palette(), inner,
        [this](const QString &color, QWidget *parent) { return new ColorCircle(color, m_logic, parent); },
        [this](const QString &color) { m_logic->selectColor(color); });
    column->addWidget(m_colorSection);
    column->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(scroll, 1);

    connect(m_logic, &LessonTagEditorLogic::changed, this, &LessonTagEditor::refresh);
    // The tabs take the logic's index first, so the refresh that follows has only the sections to
    // set.
    m_tabs->setCurrentIndex(m_logic->tabIndex(), false);
    refresh();
    guardTypedInput();
}

// Runs after each change in the logic and once at construction. It only reads the logic, so it can
// be repeated without starting another round.
void LessonTagEditor::refresh()
{
    // Skipped when the control already shows this tab, as it may after the user's own click.
    if (m_tabs->currentIndex() != m_logic->tabIndex())
        m_tabs->setCurrentIndex(m_logic->tabIndex());
    const bool iconTab = m_logic->tabIndex() == LessonTagEditorLogic::iconTab;
    // Just one of the text and icon sections shows at a time; the colours apply to both tabs and
    // stay visible.
    m_textSection->setVisible(!iconTab);
    m_iconSection->setVisible(iconTab);
    m_preview->update();
    m_iconSection->update();
    // The cells paint their selection from the logic, so each is asked to repaint; a colour change
    // also affects the chosen icon cell.
    for (QWidget *cell : m_iconSection->findChildren<QAbstractButton *>())
        cell->update();
    for (QWidget *circle : m_colorSection->findChildren<QAbstractButton *>())
        circle->update();
}

void LessonTagEditor::save()
{
    // The button and the Enter key both lead here, so a second trigger after closing must not
    // deliver another result.
    if (isClosed())
        return;
    // An empty result means the input does not make a tag. The page then stays open with its
    // input, and the toast is left out when there is no overlay.
    const std::optional<LessonTag> tag = m_logic->save();
    if (!tag) {
        if (LoadingOverlay *overlay = LoadingOverlay::find())
            overlay->showToast(L()->tagNameOrIconRequired());
        return;
    }
    // Wrapped in a QVariant because page results are untyped; open checks for the same type.
    close(QVariant::fromValue(*tag));
}

void LessonTagEditor::keyPressEvent(QKeyEvent *event)
{
    // Handled here and not passed on, so Escape asks to close once. Other keys go to the base
    // class.
    if (event->key() == Qt::Key_Escape) {
        requestClose();
        return;
    }
    Page::keyPressEvent(event);
}

// Completes with the saved tag, or with nothing when there is no navigator to show the page or it
// closed without a tag.
QCoro::Task<std::optional<LessonTag>> LessonTagEditor::open(std::optional<LessonTag> tag)
{
    Navigator *navigator = Navigator::instance();
    if (!navigator)
        co_return std::nullopt;
    const QVariant result = co_await navigator->pushPageForResult(new LessonTagEditor(std::move(tag)));
    // Leaving without saving yields no LessonTag, and the check keeps value() from turning that
    // into a default-constructed tag.
    if (!result.canConvert<LessonTag>())
        co_return std::nullopt;
    co_return result.value<LessonTag>();
}
#include "moc_lesson_tag_editor.cpp"
