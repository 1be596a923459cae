#pragma once

#include "core/bean/note/lesson_tag.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

// The tutor's lesson-tag catalogue, kept on this machine only, and the tag string in which a
// lesson carries copies of its tags.
class LessonTagUtils {
public:
    LessonTagUtils() = delete;

    static inline const QString preferenceKey = QStringLiteral("custom_lesson_tags");

    // The catalogue in its own order; an older stored text is converted and stored as JSON.
    // A stored JSON text that cannot be read gives the defaults and stays as it is.
    static QList<LessonTag> loadUserTags();
    static void saveUserTags(const QList<LessonTag> &tags);
    // Four new tags: leave, absent, adjust and safe, labelled in the current language.
    static QList<LessonTag> defaultTags();
    // Eight characters from a-z and 0-9.
    static QString newId();

    // Items "label:color:textColor:icon" joined by ","; no escaping.
    static QString toTagString(const QList<LessonTag> &tags);
    // Also reads the older short items (a catalogue id or name, or a palette digit and a label).
    static QList<LessonTag> fromTagString(const QString &tagString);

    // The twelve icon keys in their display order.
    static const QStringList &iconKeys();
    static bool isIconKey(const QString &key);
    // Label, else icon key, else the empty text.
    static QString nameText(const LessonTag &tag);

    // Colours to draw with: a text that is not a colour gives the default blue and white.
    static QColor colorOf(const LessonTag &tag);
    static QColor textColorOf(const LessonTag &tag);

    // The ten colours the older forms name by one digit.
    static const QStringList &oldPalette();

private:
    static QList<LessonTag> migrateOldFormat(const QString &text);
    static std::optional<QString> localizedDefaultLabel(const QString &id);
    static std::optional<QString> localizedLegacyLabel(const std::optional<QString> &label);
};
