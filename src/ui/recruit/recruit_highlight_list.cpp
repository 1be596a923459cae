/*
 * Edits an activity's highlights as a column of numbered one-line fields and keeps the joined text
 * in m_joined. Each row holds a badge, a field and a delete button, and m_rows has the same order
 * as the layout. Typing goes straight to sync, which joins all fields again; adding or removing a
 * row goes through renumber, which refreshes names, numbers and the add button. appendItem does
 * neither, so its callers must call renumber afterwards.
 */
#include "ui/recruit/recruit_highlight_list.h"

#include "ui/recruit/recruit_activity_editor_logic.h"
#include "ui/recruit/recruit_home_parts.h"
#include "ui/recruit/recruit_text_filter.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/svg_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int highlightListMaxLength = 200;

// One field stands for one highlight, so pasted text must not bring in line breaks: "a\r\nb"
// becomes "ab".
QString highlightListWithoutBreaks(const QString &text)
{
    QString kept = text;
    kept.remove(u'\r');
    kept.remove(u'\n');
    return kept;
}
} // namespace

RecruitHighlightList::RecruitHighlightList(const QString &highlights, QWidget *parent)
    : QWidget(parent)
    , m_joined(highlights)
{
    setObjectName(QStringLiteral("recruitHighlightList"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("活动亮点"));
    AppTypography::setRole(title, TextRole::labelStrong, TextTone::sub);
    auto *limit = new QLabel(QStringLiteral("最多5条"));
    AppTypography::setRole(limit, TextRole::small, TextTone::sub);
    header->addWidget(title, 1);
    header->addWidget(limit);
    layout->addLayout(header);
    auto *note = new QLabel(QStringLiteral("每条单独填写，海报会按当前顺序展示。"));
    note->setWordWrap(true);
    AppTypography::setRole(note, TextRole::small, TextTone::sub);
    layout->addWidget(note);
    m_column = new QVBoxLayout;
    m_column->setSpacing(8);
    layout->addLayout(m_column);
    m_add = RecruitHomeParts::outlinedButton(QStringLiteral("添加一条亮点"), QStringLiteral("add"));
    m_add->setObjectName(QStringLiteral("recruit_highlight_add"));
    const AppThemeColors &c = AppThemeColors::current();
    // The disabled look is added to the button's own style sheet, since setting it alone would
    // wipe out the outlined style.
    m_add->setStyleSheet(m_add->styleSheet()
                         + QStringLiteral("QPushButton:disabled { color: %1; border-color: %2; }")
                               .arg(c.textMute.name(), c.border.name()));
    connect(m_add, &QPushButton::clicked, this, &RecruitHighlightList::addHighlight);
    layout->addWidget(m_add);

    // m_joined keeps the text exactly as it was passed in while the rows are filled. It is rebuilt
    // only by the first edit or removal.
    for (const QString &item : RecruitActivityEditorLogic::highlightItems(highlights))
        appendItem(item);
    renumber();
}

QLineEdit *RecruitHighlightList::field(int index) const
{
    // An index out of range gives null, so submitHighlight can pass on the -1 from indexOf
    // unchecked.
    return index >= 0 && index < m_rows.size() ? m_rows[index].field : nullptr;
}

void RecruitHighlightList::appendItem(const QString &text)
{
    const AppThemeColors &c = AppThemeColors::current();
    Row row;
    row.box = new QWidget(this);
    auto *line = new QHBoxLayout(row.box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    row.badge = new QLabel(row.box);
    row.badge->setFixedSize(24, 24);
    row.badge->setAlignment(Qt::AlignCenter);
    AppTypography::setRole(row.badge, TextRole::smallStrong, TextTone::accent);
    row.badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;").arg(c.primarySoft.name()));
    row.field = new QLineEdit(text, row.box);
    row.field->setPlaceholderText(QStringLiteral("例如：小班教学，关注每位学员"));
    row.field->setMaxLength(highlightListMaxLength);
    row.field->setMinimumHeight(40);
    row.field->setValidator(new RecruitTextFilter(highlightListWithoutBreaks, row.field));
    AppTypography::setRole(row.field, TextRole::body);
    // Connected after the text, length limit and validator are set, so building a row does not
    // trigger sync.
    connect(row.field, &QLineEdit::textChanged, this, &RecruitHighlightList::sync);
    // The handlers find the row's index when they fire instead of storing it, because removing a
    // row shifts those after it.
    connect(row.field, &QLineEdit::returnPressed, this, [this, field = row.field] { submitHighlight(indexOf(field)); });
    row.remove = new QPushButton(row.box);
    row.remove->setCursor(Qt::PointingHandCursor);
    row.remove->setFixedSize(36, 36);
    row.remove->setProperty("role", QStringLiteral("plainText"));
    row.remove->setIcon(QIcon(SvgIcon::pixmap(RecruitHomeParts::recruitIconPath(QStringLiteral("delete")), QSize(20, 20),
                                              2.0, c.textSub)));
    row.remove->setIconSize(QSize(20, 20));
    connect(row.remove, &QPushButton::clicked, this, [this, button = row.remove] { removeHighlight(indexOf(button)); });
    line->addWidget(row.badge, 0, Qt::AlignVCenter);
    line->addWidget(row.field, 1);
    line->addWidget(row.remove, 0, Qt::AlignVCenter);
    m_column->addWidget(row.box);
    m_rows << row;
}

int RecruitHighlightList::indexOf(const QObject *part) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].field == part || m_rows[i].remove == part)
            return i;
    return -1;
}

void RecruitHighlightList::addHighlight()
{
    for (int i = 0; i < m_rows.size(); ++i) {
        // A blank row is focused instead of adding another. This comes before the limit test, so a
        // blank row is reached even when the list is full.
        if (m_rows[i].field->text().trimmed().isEmpty()) {
            requestFocus(i);
            return;
        }
    }
    // The add button is disabled at the limit, but Return in the last row also leads here, so the
    // limit is tested again.
    if (m_rows.size() >= maxItems)
        return;
    appendItem(QString());
    renumber();
    requestFocus(int(m_rows.size()) - 1);
}

void RecruitHighlightList::submitHighlight(int index)
{
    const QLineEdit *item = field(index);
    // Return in a blank field does nothing. With three filled rows, Return in the first focuses
    // the second, and Return in the third adds a fourth if the limit allows.
    if (!item || item->text().trimmed().isEmpty())
        return;
    if (index < m_rows.size() - 1)
        requestFocus(index + 1);
    else
        addHighlight();
}

void RecruitHighlightList::removeHighlight(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    // The row leaves m_rows at once although its widgets live a little longer, so a further signal
    // from them finds index -1 and is ignored.
    const Row row = m_rows.takeAt(index);
    m_column->removeWidget(row.box);
    row.box->hide();
    // The pressed button is still inside its handler: release the row on the next turn.
    row.box->deleteLater();
    // At least one field stays, so removing the last row leaves a blank one to type in.
    if (m_rows.isEmpty())
        appendItem(QString());
    renumber();
    // Removing a row emits no textChanged, so the joined text has to be refreshed by hand.
    sync();
}

void RecruitHighlightList::requestFocus(int index)
{
    // Focus is set on the next turn of the event loop, once a new row has been laid out. Rows may
    // have gone by then, so the index is tested again.
    QTimer::singleShot(0, this, [this, index] {
        if (index < m_rows.size() && isVisible())
            m_rows[index].field->setFocus(Qt::OtherFocusReason);
    });
}

void RecruitHighlightList::sync()
{
    QStringList items;
    for (const Row &row : std::as_const(m_rows))
        items << row.field->text();
    m_joined = RecruitActivityEditorLogic::joinHighlights(items);
}

// Object names count from 0 and badges from 1. After the middle of three rows is removed, the old
// third row becomes "recruit_highlight_item_1" with badge 2. The delete button is hidden while
// only one row is left.
void RecruitHighlightList::renumber()
{
    const bool several = m_rows.size() > 1;
    for (int i = 0; i < m_rows.size(); ++i) {
        const Row &row = m_rows[i];
        const QString n = QString::number(i);
        row.box->setObjectName(QStringLiteral("recruit_highlight_item_") + n);
        row.field->setObjectName(QStringLiteral("recruit_highlight_field_") + n);
        row.remove->setObjectName(QStringLiteral("recruit_highlight_delete_") + n);
        row.badge->setText(QString::number(i + 1));
        const QString tip = QStringLiteral("删除第") + QString::number(i + 1) + QStringLiteral("条亮点");
        row.remove->setToolTip(tip);
        row.remove->setAccessibleName(tip);
        row.remove->setVisible(several);
    }
    const bool full = m_rows.size() >= maxItems;
    m_add->setText(full ? QStringLiteral("最多添加5条") : QStringLiteral("添加一条亮点"));
    m_add->setEnabled(!full);
}
