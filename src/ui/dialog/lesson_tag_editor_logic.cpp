/*
 * Keeps the draft of one lesson tag. The constructor fills it from a given tag, the setters change
 * one field and emit changed(), and save() builds a tag from the draft without altering it. The
 * tab decides whether the icon counts, both in previewIcon() and in save(), so a chosen icon
 * survives a switch to the text tab but is left out there. setName() takes text as it comes;
 * isNameAcceptable() is a separate test for the caller to run.
 */
#include "ui/dialog/lesson_tag_editor_logic.h"

#include "core/util/grapheme_text.h"
#include "core/util/lesson_tag_utils.h"

const QStringList &LessonTagEditorLogic::palette()
{
    static const QStringList colors{
        QStringLiteral("#2563EB"), QStringLiteral("#DC3030"), QStringLiteral("#F0B355"),
        QStringLiteral("#16A34A"), QStringLiteral("#7C3AED"), QStringLiteral("#EC4899"),
        QStringLiteral("#0891B2"), QStringLiteral("#EA580C"), QStringLiteral("#94B8D4"),
        QStringLiteral("#6366F1"), QStringLiteral("#14B8A6"), QStringLiteral("#8B5CF6")};
    return colors;
}

bool LessonTagEditorLogic::isNameAcceptable(const QString &text)
{
    return !text.contains(u',') && !text.contains(u':') && GraphemeText::count(text) <= nameLimit;
}

LessonTagEditorLogic::LessonTagEditorLogic(std::optional<LessonTag> tag, QObject *parent)
    : QObject(parent)
    , m_tag(std::move(tag))
{
    if (!m_tag)
        return;
    m_name = m_tag->label.value_or(QString());
    m_selectedColor = m_tag->color;
    m_selectedIcon = m_tag->icon;
    // A tag with both label and icon opens on the icon tab, because saving from the text tab drops
    // the icon.
    m_tabIndex = m_tag->icon ? iconTab : textTab;
}

void LessonTagEditorLogic::setTabIndex(int index)
{
    // An index other than iconTab becomes textTab, so 5 or -1 gives 0.
    m_tabIndex = index == iconTab ? iconTab : textTab;
    Q_EMIT changed();
}

void LessonTagEditorLogic::selectColor(const QString &color)
{
    m_selectedColor = color;
    Q_EMIT changed();
}

void LessonTagEditorLogic::selectIcon(const QString &icon)
{
    m_selectedIcon = icon;
    Q_EMIT changed();
}

void LessonTagEditorLogic::setName(const QString &name)
{
    m_name = name;
    Q_EMIT changed();
}

std::optional<QString> LessonTagEditorLogic::previewIcon() const
{
    if (m_tabIndex == iconTab && m_selectedIcon && LessonTagUtils::isIconKey(*m_selectedIcon))
        return m_selectedIcon;
    return std::nullopt;
}

QString LessonTagEditorLogic::previewText() const
{
    return GraphemeText::left(m_name, 1);
}

std::optional<LessonTag> LessonTagEditorLogic::save() const
{
    const QString name = m_name.trimmed();
    const std::optional<QString> icon = m_tabIndex == iconTab ? m_selectedIcon : std::nullopt;
    // The name is trimmed first, so spaces alone count as no name.
    if (name.isEmpty() && !icon)
        return std::nullopt;
    LessonTag tag;
    // An edited tag must keep its id, since LessonTagManagerLogic::replaceTag() finds the old
    // entry by it.
    tag.id = m_tag ? m_tag->id : LessonTagUtils::newId();
    tag.label = name.isEmpty() ? std::nullopt : std::optional<QString>(name);
    tag.icon = icon;
    tag.color = m_selectedColor;
    tag.textColor = QStringLiteral("#FFFFFF");
    tag.isDefault = m_tag ? m_tag->isDefault : false;
    tag.order = m_tag ? m_tag->order : 0;
    return tag;
}
#include "moc_lesson_tag_editor_logic.cpp"
