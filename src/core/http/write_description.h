#pragma once

#include <QString>
#include <QStringList>

class QDateTime;
struct UnsettledWrite;

// A write in words for the tutor, when the app cannot tell whether it was made: what kind of
// change, and whom or what it names. A screen words its own actions (WriteAction::describe, its
// kind first: "删除 · 李华 数学 · 12月18日 周五 15:00"); a write without words is named from its
// path and body (a name, hours, an amount and a time).
namespace WriteDescription {
QString of(const UnsettledWrite &write);
// A screen's words for an action: its kind, then what it names, each once; empty parts are left
// out.
QString words(const QString &kind, const QStringList &parts);
// Whom and what a lesson names: its students, then its title where it is not one of them.
QString lessonNames(const QStringList &students, const QString &title);
// A lesson's moment as the tutor reads it ("12月18日 周五 15:00").
QString moment(const QDateTime &time);
} // namespace WriteDescription
