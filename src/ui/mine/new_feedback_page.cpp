/*
 * Builds the feedback form and keeps it in step with a FeedbackLogic object shared through the
 * service locator. What the user types or clicks goes into the logic, and the logic's signals come
 * back to restyle the tag chips or close the page. The text field holds its own length limit and
 * grows between three and five lines by telling its layout whenever its size hint may have
 * changed. The logic is registered in the constructor and taken out on close or in the destructor,
 * whichever comes first.
 */
#include "ui/mine/new_feedback_page.h"

#include "core/app/service_locator.h"
#include "core/l10n/app_localizations.h"
#include "core/util/grapheme_text.h"
#include "ui/mine/feedback_logic.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/bar_surface.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/svg_icon.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QVBoxLayout>
#include <cmath>

namespace {

QLabel *feedbackHeading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    AppTypography::setRole(label, TextRole::bodyStrong);
    return label;
}
} // namespace

FeedbackContentField::FeedbackContentField(const QString &hint, int limit, QWidget *parent)
    : QPlainTextEdit(parent)
    , m_limit(limit)
{
    setObjectName(QStringLiteral("feedbackContent"));
    setPlaceholderText(hint);
    setTabChangesFocus(true);
    // With no horizontal scroll bar, resizeEvent() can take the height around the viewport as
    // frame and padding alone.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The fixed vertical policy makes the height from sizeHint() binding, so the field grows only
    // through a new hint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    AppTypography::setRole(this, TextRole::body);
    // Connected before anyone outside can connect to textChanged. Qt calls slots in connection
    // order, so a later listener that reads toPlainText() finds the text already cut.
    connect(this, &QPlainTextEdit::textChanged, this, &FeedbackContentField::enforceLimit);
    // Lines can also rewrap without an edit, for example when the field gets narrower, so the hint
    // follows the layout's size and not textChanged.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { updateGeometry(); });
}

int FeedbackContentField::visibleLines() const
{
    int lines = 0;
    // A block that has not been laid out reports no lines and counts as one.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += block.layout() && block.layout()->lineCount() > 0 ? block.layout()->lineCount() : 1;
    // Two paragraphs of 1 and 3 lines give 4. An empty text still has one block and is raised to
    // 3; 8 lines are lowered to 5.
    return std::clamp(lines, minimumLines, maximumLines);
}

// Adds the measured heights of the lines to show, fills a short text up with blank lines, then
// adds the margin and the chrome. With two lines of 20 px, a font spacing of at most 20, a 4 px
// margin and 20 px of chrome, that is 40 + 20 + 8 + 20 = 88 px.
QSize FeedbackContentField::sizeHint() const
{
    // The text role's font arrives with the style sheet.
    ensurePolished();
    // Lines are measured as laid out: a fallback font (CJK, emoji) makes them taller than the
    // font's own spacing.
    const int wanted = visibleLines();
    qreal lineHeight = fontMetrics().lineSpacing();
    qreal linesHeight = 0;
    int counted = 0;
    for (QTextBlock block = document()->begin(); block.isValid() && counted < wanted; block = block.next()) {
        // At least one line, because the block height is divided by this number.
        const int lines = std::max(1, block.layout() ? block.layout()->lineCount() : 1);
        qreal blockHeight = document()->documentLayout()->blockBoundingRect(block).height();
        // The last block carries the document's bottom margin, which is added once below.
        if (!block.next().isValid())
            blockHeight -= document()->documentMargin();
        const qreal each = blockHeight / lines;
        lineHeight = std::max(lineHeight, each);
        // A long paragraph counts only as far as it is needed: with 5 lines wanted and 2 counted,
        // a block of 8 lines adds 3.
        const int taken = std::min(lines, wanted - counted);
        linesHeight += each * taken;
        counted += taken;
    }
    // Missing lines take the tallest line height met so far, so typing into them is less likely to
    // change the field's height.
    linesHeight += (wanted - counted) * lineHeight;
    return QSize(320, int(std::ceil(linesHeight)) + 2 * int(std::ceil(document()->documentMargin())) + m_chrome);
}

// A new font or style changes the line heights without touching the text, so the layout has to ask
// for the hint again.
void FeedbackContentField::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateGeometry();
}

void FeedbackContentField::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    // The frame and padding are known once the style has laid the field out.
    const int chrome = height() - viewport()->height();
    // Acting only on a changed value ends the cycle in which a new hint resizes the field and the
    // resize comes back here.
    if (chrome > 0 && chrome != m_chrome) {
        m_chrome = chrome;
        updateGeometry();
    }
}

// The limit counts characters as a reader sees them, while cursor positions count QString units,
// so a cut never uses one for the other. With a limit of 10, 9 characters up to the cursor and 4
// after it, the part before the cursor keeps 6.
void FeedbackContentField::enforceLimit()
{
    const QString text = toPlainText();
    if (GraphemeText::count(text) <= m_limit)
        return;
    // What was typed or pasted at the cursor is cut; the text after the cursor stays whole.
    const int position = textCursor().position();
    const QString after = text.mid(position);
    const QString before = GraphemeText::left(text.left(position),
                                              std::max<qsizetype>(0, m_limit - GraphemeText::count(after)));
    // Without the blocker setPlainText() would enter this slot again through textChanged. It also
    // resets the undo history and the cursor, which is why the position is set again below.
    const QSignalBlocker blocker(this);
    setPlainText(before + after);
    QTextCursor cursor = textCursor();
    cursor.setPosition(int(before.size()));
    setTextCursor(cursor);
    Q_EMIT textChanged();
}

NewFeedbackPage::NewFeedbackPage(QWidget *parent)
    : Page(parent)
    , m_logic(std::make_shared<FeedbackLogic>())
{
    setObjectName(QStringLiteral("feedbackPage"));
    AppTheme::setLook(this, Look::page);
    ServiceLocator::instance().put(m_logic);
    const auto texts = L();

    auto *bar = new AppBar(texts->feedbackTitle(), this);
    connect(bar, &AppBar::backRequested, this, [this] { requestClose(); });
    m_barSubmit = new QPushButton(texts->feedbackSubmit(), bar);
    m_barSubmit->setObjectName(QStringLiteral("feedbackBarSubmit"));
    m_barSubmit->setCursor(Qt::PointingHandCursor);
    AppTheme::setLook(m_barSubmit, Look::textButton);
    bar->addAction(m_barSubmit);

    QScrollArea *scroll = ScrollColumn::area(this);
    auto *content = new QWidget;
    QVBoxLayout *column = ScrollColumn::column(content, contentMaxWidth, {16, 20, 16, 24}, 0);
    QWidget *inner = column->parentWidget();
    scroll->setWidget(content);

    column->addWidget(feedbackHeading(texts->feedbackTagSection(), inner));
    column->addSpacing(12);
    auto *chipBox = new QWidget(inner);
    auto *flow = new FlowLayout(chipBox, 10, 10);
    flow->setContentsMargins(0, 0, 0, 0);
    const QStringList tags = m_logic->feedbackTags();
    for (int i = 0; i < tags.size(); ++i) {
        auto *chip = new QPushButton(tags.at(i), chipBox);
        chip->setObjectName(QStringLiteral("feedbackTag%1").arg(i));
        chip->setCursor(Qt::PointingHandCursor);
        // A click leaves no ring; Tab still reaches the chips.
        chip->setFocusPolicy(Qt::TabFocus);
        AppTypography::setRole(chip, TextRole::label);
        // A click only tells the logic. The chip changes its look when selectedTagsChanged comes
        // back, so the colours show what the logic holds.
        connect(chip, &QPushButton::clicked, m_logic.get(), [this, tag = tags.at(i)] { m_logic->toggleTag(tag); });
        flow->addWidget(chip);
        m_chips << chip;
    }
    column->addWidget(chipBox);

    column->addSpacing(24);
    column->addWidget(feedbackHeading(texts->feedbackContent(), inner));
    column->addSpacing(12);
    m_content = new FeedbackContentField(texts->feedbackContentHint(), FeedbackLogic::maxContentLength, inner);
    column->addWidget(m_content);
    column->addSpacing(6);
    m_counter = new QLabel(inner);
    m_counter->setObjectName(QStringLiteral("feedbackCounter"));
    AppTypography::setRole(m_counter, TextRole::fine, TextTone::mute);
    column->addWidget(m_counter, 0, Qt::AlignRight);

    column->addSpacing(20);
    column->addWidget(feedbackHeading(texts->memberContactLabel(), inner));
    column->addSpacing(12);
    m_contact = new QLineEdit(inner);
    m_contact->setObjectName(QStringLiteral("feedbackContact"));
    m_contact->setPlaceholderText(texts->feedbackContactHint());
    m_contact->setMinimumHeight(44);
    AppTypography::setRole(m_contact, TextRole::body);
    column->addWidget(m_contact);
    column->addStretch(1);

    // The wide button stays in reach below the scrolling form.
    auto *foot = new BarSurface(this);
    foot->setHairlineAbove(true);
    auto *footRow = new QHBoxLayout(foot);
    footRow->setContentsMargins(16, 12, 16, 16);
    m_submit = new QPushButton(texts->feedbackSubmitBtn(), foot);
    m_submit->setObjectName(QStringLiteral("feedbackSubmitButton"));
    m_submit->setCursor(Qt::PointingHandCursor);
    m_submit->setMinimumHeight(48);
    // 600 - 32 = 568 px: the column's maximum width less the 16 px margin on either side.
    m_submit->setMaximumWidth(contentMaxWidth - 32);
    m_submit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_submit->setIconSize(QSize(18, 18));
    AppTheme::setLook(m_submit, Look::pillButton);
    AppTypography::setRole(m_submit, TextRole::sheetTitle);
    // The button has the only stretch and fills the row up to its maximum width; what is left over
    // goes to the two spacers and centres it.
    footRow->addStretch(0);
    footRow->addWidget(m_submit, 1);
    footRow->addStretch(0);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(scroll, 1);
    layout->addWidget(foot);

    connect(m_content, &QPlainTextEdit::textChanged, this, [this] {
        m_logic->setContentText(m_content->toPlainText());
        updateCounter();
    });
    connect(m_contact, &QLineEdit::textChanged, m_logic.get(), &FeedbackLogic::setContactText);
    connect(m_barSubmit, &QPushButton::clicked, m_logic.get(), [this] { m_logic->submitFeedback(); });
    connect(m_submit, &QPushButton::clicked, m_logic.get(), [this] { m_logic->submitFeedback(); });
    connect(m_logic.get(), &FeedbackLogic::selectedTagsChanged, this, &NewFeedbackPage::styleChips);
    // The logic closes the page directly, while the back button goes through requestClose().
    connect(m_logic.get(), &FeedbackLogic::closeRequested, this, [this] { close(); });
    m_onClosed = connect(this, &Page::closed, this, [this] { release(); });
    // The connections above react to later changes only, so the starting state is drawn here.
    styleChips();
    updateCounter();
    guardTypedInput();
}

NewFeedbackPage::~NewFeedbackPage()
{
    // Page's destructor still announces the close, when this part of the page is gone.
    disconnect(m_onClosed);
    release();
}

// Can run twice, on close and again in the destructor. The second time the lookup no longer yields
// this page's logic, so nothing is removed.
void NewFeedbackPage::release()
{
    // A newer feedback page may have taken the place meanwhile.
    if (locate<FeedbackLogic>() == m_logic.get())
        ServiceLocator::instance().remove<FeedbackLogic>();
}

// Counts the same way as enforceLimit(), so the number shown and the limit agree even for
// characters made of several code units.
void NewFeedbackPage::updateCounter()
{
    m_counter->setText(QStringLiteral("%1/%2")
                           .arg(GraphemeText::count(m_content->toPlainText()))
                           .arg(FeedbackLogic::maxContentLength));
}

// Runs for every change of the selection and of the palette, since the colours are written into
// each chip's style sheet as fixed values.
void NewFeedbackPage::styleChips()
{
    const AppThemeColors &c = AppThemeColors::of(this);
    const bool dark = AppTheme::isDark();
    const QStringList chosen = m_logic->selectedTags();
    for (QPushButton *chip : std::as_const(m_chips)) {
        // Chips are matched by their text, so a chip must show exactly the string that was passed
        // to toggleTag().
        const bool selected = chosen.contains(chip->text());
        chip->setProperty("selected", selected);
        // Gives assistive tools the state that is otherwise told by colour alone.
        chip->setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
        const QColor ground = selected ? c.primary : c.surface2;
        const QColor ink = selected ? AppTheme::onPrimary(dark) : c.textPrimary;
        // The border is there in every state, in the ground colour at rest, so hover and focus
        // recolour it without moving the layout. A height of 30 + 2 * 2 = 34 px makes the 17 px
        // radius a full half circle.
        chip->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; background: %2; border: 2px solid %2; border-radius: 17px;"
                           " padding: 0 14px; min-height: 30px; }"
                           " QPushButton:hover { border-color: %3; }"
                           " QPushButton[focusVisible=\"true\"]:focus { border-color: %4; }")
                .arg(AppTheme::cssColor(ink), AppTheme::cssColor(ground), AppTheme::cssColor(c.primary),
                     AppTheme::cssColor(AppTheme::focusRing(dark))));
    }
    // The icon is a pixmap drawn in one colour, so it has to be drawn again with the chips when
    // the theme changes.
    m_submit->setIcon(QIcon(SvgIcon::pixmap(QStringLiteral(":/mine/images/save.svg"), QSize(18, 18),
                                            devicePixelRatioF(), AppTheme::onPrimary(dark))));
}

void NewFeedbackPage::changeEvent(QEvent *event)
{
    Page::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        styleChips();
}
#include "moc_new_feedback_page.cpp"
