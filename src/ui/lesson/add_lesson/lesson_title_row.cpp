/*
 * Keeps a one-line title field and the page state in step. What the user types passes through
 * onEdited, which cuts it to the limit and hands it to the state; titles set by the state come
 * back through titleReset. The state's changed signal then drives refresh, which works out the
 * counter and both buttons from the field's text and the names state. The tile and the hairline
 * are painted directly, in space the layout's margins leave free.
 */
#include "ui/lesson/add_lesson/lesson_title_row.h"

#include "core/l10n/app_localizations.h"
#include "core/util/grapheme_text.h"
#include "ui/lesson/add_lesson/lesson_form_row.h"
#include "ui/lesson/add_lesson/add_multiple_lesson_page_state.h"
#include "ui/lesson/lesson_detail/lesson_detail_glyph.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/svg_icon.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>

namespace {
constexpr int lessonTitleRowEdge = 14;
constexpr int lessonTitleRowTile = 30;
} // namespace

// The names state may be null, and then the button for student names is never connected and
// refresh keeps it hidden. The logic state is used without a check, so it must be given and must
// outlive the row's use of it.
LessonTitleRow::LessonTitleRow(BaseAddLessonPageState *logic, AddMultipleLessonPageState *names,
                               QWidget *parent)
    : QWidget(parent)
    , m_logic(logic)
    , m_names(names)
    , m_counter(new QLabel(this))
    , m_field(new QLineEdit(this))
    , m_clear(new QToolButton(this))
    , m_useNames(new QPushButton(L()->lessonUseStudentNames(), this))
{
    const auto t = L();
    setObjectName(QStringLiteral("lessonTitleRow"));
    setCursor(Qt::IBeamCursor);
    auto *column = new QVBoxLayout(this);
    // The left margin is 14 + 30 + 12 = 56, which keeps the child widgets clear of the tile drawn
    // in paintEvent and lines the label up with those of LessonFormRow.
    column->setContentsMargins(lessonTitleRowEdge + lessonTitleRowTile + 12, 12, lessonTitleRowEdge, 10);
    column->setSpacing(6);

    auto *header = new QHBoxLayout;
    auto *label = new QLabel(t->lessonTitleLabel(), this);
    label->setObjectName(QStringLiteral("lessonTitleLabel"));
    AppTypography::setRole(label, TextRole::body, TextTone::primary);
    m_counter->setObjectName(QStringLiteral("lessonTitleCounter"));
    AppTypography::setRole(m_counter, TextRole::caption, TextTone::mute);
    header->addWidget(label);
    header->addStretch(1);
    header->addWidget(m_counter);
    column->addLayout(header);

    auto *line = new QHBoxLayout;
    line->setSpacing(4);
    m_field->setObjectName(QStringLiteral("lessonTitleField"));
    m_field->setPlaceholderText(t->lessonTitleRequired());
    // A tab made after its state was set shows the title it holds.
    m_field->setText(m_logic->titleText());
    m_field->setClearButtonEnabled(false);
    m_clear->setObjectName(QStringLiteral("lessonTitleClear"));
    m_clear->setToolTip(t->lessonClearTitle());
    m_clear->setAccessibleName(t->lessonClearTitle());
    m_clear->setIcon(LessonDetailGlyph::icon(LessonDetailGlyph::Shape::closeMark,
                                             AppThemeColors::current().textMute, 16));
    m_clear->setAutoRaise(true);
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->setFixedSize(28, 28);
    line->addWidget(m_field, 1);
    line->addWidget(m_clear);
    column->addLayout(line);

    m_useNames->setObjectName(QStringLiteral("lessonUseStudentNames"));
    AppTheme::setLook(m_useNames, Look::linkButton);
    AppTypography::setRole(m_useNames, TextRole::caption);
    column->addWidget(m_useNames, 0, Qt::AlignRight);

    // textEdited fires for the user's edits but not for setText, so neither the cut in onEdited
    // nor a titleReset comes back here as a new edit.
    connect(m_field, &QLineEdit::textEdited, this, &LessonTitleRow::onEdited);
    connect(m_field, &QLineEdit::returnPressed, this, &LessonTitleRow::unfocus);
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_logic->clearTitle();
        // The click may have moved focus to the button; giving it back lets the user type a new
        // title at once.
        m_field->setFocus();
    });
    if (m_names)
        connect(m_useNames, &QPushButton::clicked, m_names, &AddMultipleLessonPageState::useStudentNames);
    connect(m_logic, &BaseAddLessonPageState::titleReset, m_field, &QLineEdit::setText);
    connect(m_logic, &BaseAddLessonPageState::changed, this, &LessonTitleRow::refresh);
    // The field already has its text, but no signal was connected when it was set, so the counter
    // and buttons need this first pass.
    refresh();
}

void LessonTitleRow::onEdited(const QString &text)
{
    QString kept = text;
    // The limit counts what a reader sees, so an emoji is one character and never cut.
    if (GraphemeText::count(text) > BaseAddLessonPageState::titleLimit) {
        kept = GraphemeText::left(text, BaseAddLessonPageState::titleLimit);
        // Read before setText, which moves the cursor to the end. An edit in the middle of a full
        // title thus leaves the cursor where the user was typing, unless the shortened text ends
        // earlier. Both the position and size() count UTF-16 units, not visible characters, so
        // they can be compared.
        const int cursor = m_field->cursorPosition();
        m_field->setText(kept);
        m_field->setCursorPosition(qMin(cursor, int(kept.size())));
    }
    // The state receives the shortened text, so it never holds more than the field shows.
    m_logic->typeTitle(kept);
}

void LessonTitleRow::unfocus()
{
    if (m_field->hasFocus())
        m_field->clearFocus();
}

void LessonTitleRow::refresh()
{
    const QString text = m_field->text();
    m_counter->setText(QStringLiteral("%1/%2").arg(GraphemeText::count(text)).arg(BaseAddLessonPageState::titleLimit));
    m_clear->setVisible(!text.isEmpty());
    // Offered only when there are chosen students to take names from and the title has been edited
    // away from them.
    m_useNames->setVisible(m_names && !m_names->members().isEmpty() && m_names->isTitleEdited());
}

void LessonTitleRow::mousePressEvent(QMouseEvent *event)
{
    // A press on the label, tile or margins also starts editing, which is why the whole row shows
    // the text cursor.
    m_field->setFocus();
    QWidget::mousePressEvent(event);
}

void LessonTitleRow::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tileRect(lessonTitleRowEdge, 12, lessonTitleRowTile, lessonTitleRowTile);
    QPainterPath shape;
    shape.addRoundedRect(tileRect, 8, 8);
    painter.fillPath(shape, c.primarySoft);
    // 6.5 is (30 - 17) / 2, which centres the 17-pixel icon in the tile.
    painter.drawPixmap(QPointF(tileRect.left() + 6.5, tileRect.top() + 6.5),
                       SvgIcon::pixmap(LessonFormRow::iconPath(QStringLiteral("title")), QSize(17, 17),
                                       devicePixelRatioF(), c.primaryInk));
    painter.setPen(QPen(c.borderSoft, 1));
    painter.drawLine(lessonTitleRowEdge + lessonTitleRowTile + 12, height() - 1, width() - lessonTitleRowEdge, height() - 1);
}
#include "moc_lesson_title_row.cpp"
