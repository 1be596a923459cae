/*
 * Builds one line of text for each kind of lesson change from the lesson as it was and, for a move
 * or an edit, the new values. The helpers for moment, title and colour each reduce a before and
 * after pair to one part, using the arrow only when both sides have text. The public functions put
 * these parts in order and leave the joining to WriteDescription::words. Nothing is stored between
 * calls.
 */
#include "core/service/lesson_change_words.h"

#include "core/app/constants.h"
#include "core/http/write_description.h"
#include "core/l10n/app_localizations.h"

namespace {
const QString lessonChangeWordsArrow = QStringLiteral(" → ");

// A time moved: both moments, the second one's day left out when it stays on the same day.
QString lessonChangeWordsMoment(const QDateTime &from, const std::optional<QDateTime> &to)
{
    // A missing, invalid or equal new time gives the old moment alone. From 17 December 19:00 to
    // 20:30 the same day, the second half is only the time; to 19 December it is the full moment.
    const QString before = WriteDescription::moment(from);
    if (!to || !to->isValid() || *to == from)
        return before;
    const QString after = to->date() == from.date() ? WriteDescription::time(*to) : WriteDescription::moment(*to);
    return before.isEmpty() ? after : before + lessonChangeWordsArrow + after;
}

QString lessonChangeWordsTitle(const QString &from, const std::optional<QString> &to)
{
    // Both titles are compared trimmed, so a change of outer spaces is no change. A new title of
    // nothing but spaces also keeps the old one.
    const QString before = from.trimmed();
    const QString after = to ? to->trimmed() : QString();
    if (!to || after == before || after.isEmpty())
        return before;
    return before.isEmpty() ? after : before + lessonChangeWordsArrow + after;
}

// "课程颜色 天蓝色 → 红色"; a colour the palette has no name for is left unnamed, and the old
// one alone is never named (it would read as the new one).
QString lessonChangeWordsColor(const LessonChangeWords::Recolor &color)
{
    const QString before = Constants::colorName(color.from);
    const QString after = Constants::colorName(color.to);
    // With either name missing this yields the new name alone, which may itself be empty; then
    // only the label is left.
    const QString change = before.isEmpty() || after.isEmpty() ? after : before + lessonChangeWordsArrow + after;
    return change.isEmpty() ? L()->lessonColorLabel() : L()->lessonColorLabel() + u' ' + change;
}

QString lessonChangeWordsPlain(const QString &kind, const LessonChangeWords::Lesson &lesson)
{
    return WriteDescription::words(kind, WriteDescription::lessonNames(lesson.students, lesson.title)
                                             << WriteDescription::moment(lesson.start));
}
} // namespace

QString LessonChangeWords::added(const Lesson &lesson)
{
    return lessonChangeWordsPlain(L()->writeKindNewLesson(), lesson);
}

QString LessonChangeWords::moved(const Lesson &lesson, const QDateTime &to)
{
    return WriteDescription::words(L()->writeKindMove(), WriteDescription::lessonNames(lesson.students, lesson.title)
                                                             << lessonChangeWordsMoment(lesson.start, to));
}

QString LessonChangeWords::edited(const Lesson &lesson, const Edit &edit)
{
    const auto texts = L();
    QStringList parts = WriteDescription::lessonNames(lesson.students, lesson.title);
    // The first entry gives way to the title's before and after, so this relies on lessonNames
    // returning a list that is not empty and has the title first.
    parts[0] = lessonChangeWordsTitle(lesson.title, edit.title);
    if (edit.following)
        parts.append(texts->recurrenceScopeAfter());
    parts.append(lessonChangeWordsMoment(lesson.start, edit.start));
    // The two colours are not compared here: an unchanged one must be left empty by the caller, or
    // it would read as a change to itself.
    if (edit.color)
        parts.append(lessonChangeWordsColor(*edit.color));
    if (edit.repeat)
        parts.append(texts->lessonRepeatLabel());
    return WriteDescription::words(texts->writeKindEdit(), parts);
}

QString LessonChangeWords::finished(const Lesson &lesson)
{
    return lessonChangeWordsPlain(L()->lessonFinishBtn(), lesson);
}

QString LessonChangeWords::deleted(const Lesson &lesson)
{
    return lessonChangeWordsPlain(L()->actionDelete(), lesson);
}
