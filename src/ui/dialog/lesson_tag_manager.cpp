/*
 * Shows the tag catalogue as a page of rows and lets the user add, edit and delete tags. The
 * buttons start coroutines that wait for an editor or a dialog and then change
 * LessonTagManagerLogic, whose changed() signal makes refresh() rebuild the rows. Leaving through
 * finish() has the logic store the list and closes the page with true, which is the result open()
 * waits for.
 */
#include "ui/dialog/lesson_tag_manager.h"

#include "core/l10n/app_localizations.h"
#include "core/util/lesson_tag_utils.h"
#include "ui/dialog/app_dialog.h"
#include "ui/dialog/lesson_tag_editor.h"
#include "ui/dialog/lesson_tag_face.h"
#include "ui/dialog/lesson_tag_manager_logic.h"
#include "ui/lesson/lesson_detail/lesson_detail_glyph.h"
#include "ui/routers/navigator.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/scroll_column.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

namespace {
constexpr int lessonTagManagerColumnWidth = 640;
// The add button's height of 48 plus the bar's margins of 28 above and 12 below. A change to one
// of them has to be made here too.
constexpr int addBarHeight = 88;

// The tag's 40-point badge.
class RowBadge : public QWidget {
public:
    RowBadge(const LessonTag &tag, QWidget *parent)
        : QWidget(parent)
        , m_tag(tag)
    {
        setFixedSize(40, 40);
        // Lets the mouse through to the row beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QFont f(font());
        f.setPixelSize(17);
        f.setWeight(QFont::Bold);
        LessonTagFace::paintBadge(painter, QRectF(rect()), m_tag, 10, 20, f);
    }

private:
    // A copy, so the badge does not depend on the logic's list, which changes before refresh()
    // deletes the old rows.
    LessonTag m_tag;
};

// The button's fade from the page into the list above it.
class AddBar : public QWidget {
public:
    explicit AddBar(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QColor page = AppThemeColors::of(this).bg;
        QColor clear = page;
        // The fade starts from the page colour at zero alpha, so only the opacity changes on the
        // way down, not the hue.
        clear.setAlpha(0);
        QLinearGradient fade(0, 0, 0, height());
        fade.setColorAt(0, clear);
        // Solid from about 31 of the bar's 88 pixels down, so the rows fade out in the strip above
        // and around the button's top edge.
        fade.setColorAt(0.35, page);
        fade.setColorAt(1, page);
        QPainter(this).fillRect(rect(), fade);
    }
};

QPushButton *rowButton(LessonDetailGlyph::Shape shape, const QColor &ink, const QString &tip,
                       const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    // The button shows only an icon, so the tip also serves as its name for screen readers.
    button->setAccessibleName(tip);
    button->setCursor(Qt::PointingHandCursor);
    AppTheme::setLook(button, Look::textButton);
    button->setIcon(LessonDetailGlyph::icon(shape, ink, 18));
    button->setIconSize(QSize(18, 18));
    button->setFixedSize(36, 36);
    return button;
}
} // namespace

LessonTagManager::LessonTagManager(QWidget *parent)
    : Page(parent)
    , m_logic(new LessonTagManagerLogic(this))
{
    setObjectName(QStringLiteral("lessonTagManager"));
    AppTheme::setLook(this, Look::page);
    const auto t = L();

    auto *bar = new AppBar(t->tagManagerTitle(), this);
    auto *done = new QPushButton(t->commonDone(), bar);
    done->setObjectName(QStringLiteral("lessonTagManagerDone"));
    AppTheme::setLook(done, Look::textButton);
    done->setCursor(Qt::PointingHandCursor);
    bar->addAction(done);
    // Back and "done" share one slot, so neither can leave without storing.
    connect(bar, &AppBar::backRequested, this, &LessonTagManager::finish);
    connect(done, &QPushButton::clicked, this, &LessonTagManager::finish);

    m_scroll = ScrollColumn::area(this);
    m_scroll->setObjectName(QStringLiteral("lessonTagManagerScroll"));
    auto *content = new QWidget;
    // Room below the last row for the button over it.
    QVBoxLayout *column = ScrollColumn::column(content, lessonTagManagerColumnWidth, {16, 16, 16, addBarHeight + 8}, 10);
    QWidget *inner = column->parentWidget();
    auto *header = new QHBoxLayout;
    header->setContentsMargins(4, 0, 4, 0);
    auto *all = new QLabel(t->tagAllTags(), inner);
    all->setTextFormat(Qt::PlainText);
    AppTypography::setRole(all, TextRole::labelStrong, TextTone::sub);
    m_count = new QLabel(inner);
    m_count->setObjectName(QStringLiteral("lessonTagManagerCount"));
    AppTypography::setRole(m_count, TextRole::labelStrong, TextTone::accentInk);
    header->addWidget(all);
    header->addStretch(1);
    header->addWidget(m_count);
    column->addLayout(header);
    m_card = new QFrame(inner);
    m_card->setObjectName(QStringLiteral("lessonTagManagerCard"));
    AppTheme::setLook(m_card, Look::card);
    m_rows = new QVBoxLayout(m_card);
    m_rows->setContentsMargins(0, 4, 0, 4);
    m_rows->setSpacing(0);
    column->addWidget(m_card);
    column->addStretch(1);
    // The scroll area takes ownership of content, which was made without a parent.
    m_scroll->setWidget(content);

    // The bar belongs to no layout, since it has to lie over the list; resizeEvent() gives it its
    // place.
    m_addBar = new AddBar(this);
    m_addBar->setObjectName(QStringLiteral("lessonTagManagerAddBar"));
    auto *addRow = new QHBoxLayout(m_addBar);
    addRow->setContentsMargins(16, 28, 16, 12);
    m_add = new QPushButton(LessonDetailGlyph::icon(LessonDetailGlyph::Shape::plus,
                                                    AppTheme::onPrimary(AppTheme::isDark()), 18),
                            t->tagAddCustom(), m_addBar);
    m_add->setObjectName(QStringLiteral("lessonTagManagerAdd"));
    m_add->setIconSize(QSize(18, 18));
    m_add->setFixedHeight(48);
    m_add->setMaximumWidth(lessonTagManagerColumnWidth);
    m_add->setCursor(Qt::PointingHandCursor);
    AppTheme::setLook(m_add, Look::pillButton);
    AppTypography::setRole(m_add, TextRole::sheetTitle);
    addRow->addWidget(m_add);
    // The returned task is dropped. A QCoro coroutine starts at once and runs on without it, so
    // addTag() has to check for itself that the page still exists after its wait.
    connect(m_add, &QPushButton::clicked, this, [this] { addTag(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_scroll, 1);

    // The logic loaded its tags in its own constructor, before this connection existed, so the
    // first refresh() is called by hand.
    connect(m_logic, &LessonTagManagerLogic::changed, this, &LessonTagManager::refresh);
    refresh();
}

// Deletes the old rows and builds new ones from the logic's list. The index that a row's buttons
// capture holds only for this build of the list, so a change to the list has to end here again, as
// the logic's changed() signal ensures.
void LessonTagManager::refresh()
{
    const AppThemeColors &c = AppThemeColors::current();
    const auto t = L();
    // takeAt() only takes the item out of the layout. The widget is reached through the item, so
    // it has to be deleted first.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<LessonTag> &tags = m_logic->tags();
    m_count->setText(QString::number(m_logic->totalCount()));
    // With no tags the card would still show as an empty frame.
    m_card->setVisible(!tags.isEmpty());
    for (int index = 0; index < tags.size(); ++index) {
        const LessonTag &tag = tags.at(index);
        auto *row = new QWidget(m_card);
        row->setObjectName(QStringLiteral("lessonTagRow%1").arg(index));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(14, 10, 10, 10);
        line->setSpacing(12);
        line->addWidget(new RowBadge(tag, row));
        auto *name = new ElidedLabel(LessonTagUtils::nameText(tag), row);
        name->setObjectName(QStringLiteral("lessonTagRowName"));
        AppTypography::setRole(name, TextRole::bodyMedium);
        line->addWidget(name, 1);
        auto *edit = rowButton(LessonDetailGlyph::Shape::pencil, c.textSub, t->tagEditTitle(),
                               QStringLiteral("lessonTagRowEdit"), row);
        auto *remove = rowButton(LessonDetailGlyph::Shape::closeMark, c.danger, t->tagDeleteTitle(),
                                 QStringLiteral("lessonTagRowDelete"), row);
        QColor pale = c.danger;
        pale.setAlphaF(0.12f);
        // HexArgb writes the alpha in front, as #AARRGGBB, a form style sheets read; a plain
        // name() would drop it and give solid red tones. The background is 12 percent opaque at
        // rest and 56 of 255, about 22 percent, under the mouse.
        remove->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-radius: 10px; }"
                                             "QPushButton:hover { background: %2; }")
                                  .arg(pale.name(QColor::HexArgb),
                                       QColor(c.danger.red(), c.danger.green(), c.danger.blue(), 56)
                                           .name(QColor::HexArgb)));
        line->addWidget(edit);
        line->addWidget(remove);
        // The slots turn the index into a copy of the tag before they wait, so it need not stay
        // valid while the editor or dialog is open.
        connect(edit, &QPushButton::clicked, this, [this, index] { editTag(index); });
        connect(remove, &QPushButton::clicked, this, [this, index] { deleteTag(index); });
        m_rows->addWidget(row);
        // Dividers go only between rows: three tags get two, one tag gets none.
        if (index + 1 < tags.size()) {
            auto *divider = new QFrame(m_card);
            AppTheme::setLook(divider, Look::divider);
            m_rows->addWidget(divider);
        }
    }
}

void LessonTagManager::finish()
{
    // A second call, such as Escape after "done", must not store and close again.
    if (isClosed())
        return;
    // Stored before closing, because the code waiting on open() may read the stored catalogue as
    // soon as it resumes; LessonTagPicker reloads at that point.
    m_logic->finish();
    close(true);
}

QCoro::Task<void> LessonTagManager::addTag()
{
    // The page may be deleted while the editor is open. The pointer then turns null, and m_logic
    // must not be touched.
    QPointer<LessonTagManager> self(this);
    const std::optional<LessonTag> tag = co_await LessonTagEditor::open(std::nullopt);
    if (self && tag)
        m_logic->addTag(*tag);
}

QCoro::Task<void> LessonTagManager::editTag(int index)
{
    QPointer<LessonTagManager> self(this);
    // Copied before the wait, so later changes to the list do not reach it. value() gives a
    // default tag, not an assertion, when the index is out of range.
    std::optional<LessonTag> current = m_logic->tags().value(index);
    const std::optional<LessonTag> tag = co_await LessonTagEditor::open(std::move(current));
    // The logic finds the entry by the tag's id, not by the index, which may be stale by now.
    if (self && tag)
        m_logic->replaceTag(*tag);
}

QCoro::Task<void> LessonTagManager::deleteTag(int index)
{
    QPointer<LessonTagManager> self(this);
    // The copy keeps the id across the wait, so the tag the user was asked about is the one
    // removed, even if the rows have moved since.
    const LessonTag tag = m_logic->tags().value(index);
    const auto t = L();
    AppDialogRequest request;
    request.title = t->tagDeleteTitle();
    request.content = t->tagDeleteConfirm(LessonTagUtils::nameText(tag));
    request.type = AppDialogType::danger;
    request.cancelText = t->actionCancel();
    request.confirmText = t->actionDelete();
    request.confirmStyle = AppDialogBtn::danger;
    const std::optional<bool> confirmed = co_await AppDialog::show(std::move(request));
    // A dialog closed without an answer counts as a no.
    if (self && confirmed.value_or(false))
        m_logic->removeTag(tag.id);
}

void LessonTagManager::keyPressEvent(QKeyEvent *event)
{
    // Escape leaves as the back arrow does, so it stores the changes and does not discard them.
    if (event->key() == Qt::Key_Escape) {
        finish();
        return;
    }
    Page::keyPressEvent(event);
}

void LessonTagManager::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    // Keeps the bar on the bottom edge: in a page 600 high it starts at 512. raise() keeps it
    // above the scroll area, which fills the same space.
    m_addBar->setGeometry(0, height() - addBarHeight, width(), addBarHeight);
    m_addBar->raise();
}

QCoro::Task<bool> LessonTagManager::open()
{
    Navigator *navigator = Navigator::instance();
    // With no navigator there is nowhere to show the page, and the caller sees the same false as
    // when nothing was saved.
    if (!navigator)
        co_return false;
    const QVariant result = co_await navigator->pushPageForResult(new LessonTagManager);
    // A result that holds no value converts to false, so a page closed in another way does not
    // pass for a saved one.
    co_return result.toBool();
}
#include "moc_lesson_tag_manager.cpp"
