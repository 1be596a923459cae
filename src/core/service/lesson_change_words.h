#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// A change of a lesson in the tutor's words, said should its outcome never be known
// (WriteAction::describe): its kind, the lesson by its title and students, and what changed,
// before and after ("调整 · 英语口语 · 12月17日 周四 19:00 → 12月19日 周六 19:00").
namespace LessonChangeWords {
// The lesson as the tutor saw it: the occurrence's start for one of a series.
struct Lesson {
    QString title;
    QStringList students;
    QDateTime start;
};
// A colour changed, named by the palette's names where it has them.
struct Recolor {
    QColor from;
    QColor to;
};
// What an edit changes; what it leaves as it was stays empty.
struct Edit {
    std::optional<QString> title;
    std::optional<QDateTime> start;
    std::optional<Recolor> color;
    bool repeat = false;
    // This occurrence and the ones after it.
    bool following = false;
};

QString added(const Lesson &lesson);
QString moved(const Lesson &lesson, const QDateTime &to);
QString edited(const Lesson &lesson, const Edit &edit);
QString finished(const Lesson &lesson);
QString deleted(const Lesson &lesson);
} // namespace LessonChangeWords
