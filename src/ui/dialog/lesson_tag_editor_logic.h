#pragma once

#include "core/bean/note/lesson_tag.h"

#include <QObject>
#include <QStringList>
#include <optional>

// The tag editor's state: a name of up to four characters and/or one of the icons, and a
// colour. It gives back a new tag and stores nothing itself.
class LessonTagEditorLogic : public QObject {
    Q_OBJECT
public:
    enum Tab { textTab = 0, iconTab = 1 };
    static constexpr int nameLimit = 4;

    // The twelve colours offered.
    static const QStringList &palette();
    // Whether the name field may hold the text: at most four user-perceived characters and
    // neither "," nor ":", which would break a lesson's tag string.
    static bool isNameAcceptable(const QString &text);

    // Edits the tag when one is given, else makes a new one.
    explicit LessonTagEditorLogic(std::optional<LessonTag> tag, QObject *parent = nullptr);

    bool isEditing() const { return m_tag.has_value(); }
    int tabIndex() const { return m_tabIndex; }
    void setTabIndex(int index);
    const QString &selectedColor() const { return m_selectedColor; }
    void selectColor(const QString &color);
    const std::optional<QString> &selectedIcon() const { return m_selectedIcon; }
    void selectIcon(const QString &icon);
    const QString &name() const { return m_name; }
    void setName(const QString &name);

    // The preview shows this icon key when there is one, else previewText().
    std::optional<QString> previewIcon() const;
    QString previewText() const;

    // The tag to give back; none without a name or an icon.
    std::optional<LessonTag> save() const;

Q_SIGNALS:
    void changed();

private:
    std::optional<LessonTag> m_tag;
    int m_tabIndex = textTab;
    QString m_selectedColor = QStringLiteral("#2563EB");
    std::optional<QString> m_selectedIcon;
    QString m_name;
};
