/*
 * Recognises Chinese leave and completion statements with regular expressions and turns them into
 * explicit requests. Both recognisers first normalise the text, then let vetoes such as questions
 * and negations win before any positive pattern counts. One rewrites the tutor's own words; the
 * other answers for a single offered lesson and names it by its start time. An empty result means
 * that the rules do not apply to the text. The only state is a per-thread cache of compiled
 * patterns.
 */
#include "ui/ai_schedule/ai_schedule_intents.h"

#include <QHash>
#include <QRegularExpression>

namespace {
// Patterns see \d as ASCII digits only; the ideographic space counts as white space.
const QRegularExpression &aiIntentPattern(const char *pattern)
{
    // One compiled expression per literal; the literals below are all static.
    static thread_local QHash<const char *, QRegularExpression> compiled;
    // The key is the pointer, not the characters, so a pattern built in a temporary buffer could
    // find the expression of another one.
    auto it = compiled.find(pattern);
    if (it == compiled.end())
        it = compiled.insert(pattern, QRegularExpression(QString::fromUtf8(pattern)));
    // The reference points into the hash. Use it before the next call, since a later insertion can
    // move the entries.
    return *it;
}

bool aiIntentHas(const QString &text, const char *pattern)
{
    return aiIntentPattern(pattern).match(text).hasMatch();
}

// Closing marks have to go because several patterns are anchored at the end: "学生请假。" matches "请假$"
// only once the full stop is cut.
constexpr const char *aiIntentTrailing = "[。！!？?\\s\\x{3000}]+$";
constexpr const char *aiIntentQueryWords = "(多少|几次|几节|几回|哪些|谁|查询|查一下|看看|统计|还剩|一共|有没有|是否)";
constexpr const char *aiIntentNegatedLeave = "(不要|别|不用|无需).{0,6}请假";
// A bare 请假 counts only at the end of the text; elsewhere it needs a helper verb, a lesson word or
// a marking verb near it. The lookahead after 帮, 给 or 替 demands a name before 请假.
constexpr const char *aiIntentLeave =
    "请个假|请了假|请一下假|要请假|得请假|去请假|(帮|给|替)(?!请假)(.{1,8}?)(请个假|请了假|请一下假|请假)"
    "|(这节课|这堂课|这节|这堂).{0,8}请假|请假了|请假不来|请假没来|(标记|记为|设为|改成).{0,4}请假|请假$";
constexpr const char *aiIntentExplicitCompletion = "(设置|标记|记为|设为|改成).{0,6}(已完成|完成)";
// The lazy first group leaves the lesson word to the optional group: "学生这节课请假了" captures just
// "学生".
constexpr const char *aiIntentLeaveSplit = "^(.*?)(?:这节课|这堂课|这节|这堂)?(?:请假了|请个假|请了假|请一下假|要请假|请假)$";
constexpr const char *aiIntentListMarks = "[，,、]+$";
constexpr const char *aiIntentBehalf = "(帮|给|替)";
constexpr const char *aiIntentSubjectLesson = "(的课|这节课|这堂课|这节|这堂)$";
constexpr const char *aiIntentThisLesson = "这节课|这堂课|这节|这堂";
constexpr const char *aiIntentNegation = "(不要|别|不用|无需)";
// Together with the day words this spots a text that names its own day and so may mean another
// lesson than the one offered.
constexpr const char *aiIntentExplicitDate = "\\d{1,4}年?[\\s\\x{3000}]*\\d{1,2}月|\\d{1,2}[/-]\\d{1,2}";
constexpr const char *aiIntentDayWords = "(今天|明天|后天|下周|周[一二三四五六日天])";
constexpr const char *aiIntentAtHand = "(这节|这堂|刚才|帮我|帮她|帮他)";
constexpr const char *aiIntentShortLeave = "^(她|他|这个|那个)?(请假了|请个假|请了假|请假)$";
constexpr const char *aiIntentCompletionMarking = "(改成|标记|记为|设为).{0,4}(已完成|完成)";
constexpr const char *aiIntentCompletionStatement = "(这节|这堂|刚才).{0,4}(已经|已)?(完成|上完|结束)(了)?";

QString aiIntentNormalize(const QString &text)
{
    QString normalized = text.trimmed();
    normalized.remove(aiIntentPattern(aiIntentTrailing));
    return normalized;
}

bool aiIntentIsLeaveStatement(const QString &normalized)
{
    // Vetoes come first: "谁请假了" is a question and "不要给学生请假" a refusal, yet both would match the
    // leave pattern.
    if (aiIntentHas(normalized, aiIntentQueryWords) || aiIntentHas(normalized, aiIntentNegatedLeave))
        return false;
    return aiIntentHas(normalized, aiIntentLeave);
}

QString aiIntentRewriteLeave(const QString &normalized)
{
    const QRegularExpressionMatch split = aiIntentPattern(aiIntentLeaveSplit).match(normalized);
    QString subject = split.hasMatch() ? split.captured(1).trimmed() : QString();
    subject.remove(aiIntentPattern(aiIntentListMarks));
    // With 帮, 给 or 替 in the text the captured part is a request, not a plain subject, so such
    // texts take the general ending below.
    if (split.hasMatch() && !subject.isEmpty() && !aiIntentHas(normalized, aiIntentBehalf)) {
        if (aiIntentHas(subject, aiIntentSubjectLesson))
            return subject + QStringLiteral("设置为已完成，学员请假");
        // "学生这节课请假了" becomes "学生这节课设置为已完成，学员请假": the split dropped the lesson word, so it is put
        // back.
        if (aiIntentHas(normalized, aiIntentThisLesson))
            return subject + QStringLiteral("这节课设置为已完成，学员请假");
        // Without a lesson word, "学生请假" becomes "学生的课设置为已完成，学员请假".
        return subject + QStringLiteral("的课设置为已完成，学员请假");
    }
    return normalized + QStringLiteral("，请将该课设置为已完成，学员请假");
}

std::optional<QString> aiIntentStart(const AiLessonCandidateV2 &candidate)
{
    if (!candidate.startTime())
        return std::nullopt;
    return candidate.startTime()->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}
} // namespace

std::optional<QString> aiNaturalLessonLeaveWritePrompt(const QString &text)
{
    const QString normalized = aiIntentNormalize(text);
    // A text that already asks to set the lesson to completed is explicit enough and is not
    // rewritten.
    if (!aiIntentIsLeaveStatement(normalized) || aiIntentHas(normalized, aiIntentExplicitCompletion))
        return std::nullopt;
    return aiIntentRewriteLeave(normalized);
}

std::optional<QString> aiLessonCompletionPrompt(const QString &text, const AiLessonCandidateV2 &candidate,
                                                int candidateCount)
{
    if (candidate.lessonState() != 0)
        return std::nullopt;
    const QString normalized = aiIntentNormalize(text);
    // With several lessons on offer, or none, a phrase like "这节课" does not tell which one is
    // meant.
    if (candidateCount != 1)
        return std::nullopt;
    if (aiIntentHas(normalized, aiIntentNegation) || aiIntentHas(normalized, aiIntentExplicitDate)
        || aiIntentHas(normalized, aiIntentDayWords))
        return std::nullopt;
    const bool atHand = aiIntentHas(normalized, aiIntentAtHand);
    // Leave is tested before completion, so a text that mentions both gives the leave request.
    // Without a word for the lesson at hand only a short form such as "他请假了" passes; "学生请假了" names
    // its own subject and is not tied to the offered lesson.
    if (aiIntentIsLeaveStatement(normalized) && (atHand || aiIntentHas(normalized, aiIntentShortLeave)))
        return aiLessonCandidateLeavePrompt(candidate);
    if (atHand && (aiIntentHas(normalized, aiIntentCompletionMarking)
                   || aiIntentHas(normalized, aiIntentCompletionStatement)))
        return aiLessonCandidateCompletionPrompt(candidate);
    return std::nullopt;
}

QString aiLessonCandidateCompletionPrompt(const AiLessonCandidateV2 &candidate)
{
    const std::optional<QString> start = aiIntentStart(candidate);
    return start ? QStringLiteral("请将 %1 的课程标记为已完成").arg(*start)
                 : QStringLiteral("请将所选课程标记为已完成");
}

QString aiLessonCandidateLeavePrompt(const AiLessonCandidateV2 &candidate)
{
    const std::optional<QString> start = aiIntentStart(candidate);
    return start ? QStringLiteral("请将 %1 的课程标记为已完成，学员请假").arg(*start)
                 : QStringLiteral("请将所选课程标记为已完成，学员请假");
}
