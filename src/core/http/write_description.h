#pragma once

#include <QString>
#include <QStringList>

class QDate;
class QDateTime;
struct UnsettledWrite;

// A write in words for the tutor, when the app cannot tell whether it was made: what kind of
// change, and whom or what it names. A screen words its own actions (WriteAction::describe, its
// kind first: "删除 · 李华 数学 · 张子涵、陈一诺 · 12月17日 周四 15:00"); a write without words is
// named from its path and body (a name, hours, an amount other than none, a time).
namespace WriteDescription {
QString of(const UnsettledWrite &write);
// A screen's words for an action: its kind, then what it names, each once; empty parts are left
// out.
QString words(const QString &kind, const QStringList &parts);
// What a lesson names, as two parts of its words: its title, then its students in a list
// (a student the lesson is named after is named once, by the title).
QStringList lessonNames(const QStringList &students, const QString &title);
// A lesson's moment as the tutor reads it ("12月18日 周五 15:00"): its day and its time, each
// kept on one line.
QString moment(const QDateTime &time);
// A day as the tutor reads it ("12月18日 周五"), kept on one line.
QString day(const QDate &date);
// A time of day as the tutor reads it ("15:00"), kept on one line.
QString time(const QDateTime &time);
// A piece read as one, kept on one line wherever its words wrap (a toast wraps CJK anywhere,
// "12 / 月19日"): its spaces do not break, and a word joiner holds its characters together.
QString unbroken(const QString &piece);
} // namespace WriteDescription
