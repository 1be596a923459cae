/*
 * Resolves a short reply against the choices on offer. The reply is normalized, turned away when
 * it is empty, too long or reads as a new request, and then tried against one source: the
 * students, else the usable lessons, else the draft. A source with usable entries settles the
 * outcome, so a miss there does not fall through to the next. Within a pool a position is tried
 * first, then a bare confirmation, then an exact name, and an ambiguous name chooses nothing.
 */
#include "core/ai/ai_voice_candidate_choice.h"

#include <QRegularExpression>

namespace {
// White space as the input may carry it, ideographic and other Unicode spaces included.
const QString aiChoiceSpace = QStringLiteral(
    "[\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}"
    "\\x{3000}\\x{FEFF}]");

// The word lists, anchored at both ends except the new-request words.
struct AiChoicePatterns {
    // One hit anywhere is enough: 选今天那节 is turned away because of 今天, although it starts like a
    // choice.
    QRegularExpression newRequest{QStringLiteral(
        "排课|安排|排一|新增|创建|多少|哪些|几节|课时|请假|出勤|消耗|还剩|查询|统计|看看|今天|明天|后天|昨天|"
        "点钟|分钟|标记|设为|设置为|改成|改为")};
    // [0-9]: a full-width or other script's digit is no ordinal.
    QRegularExpression ordinal{QStringLiteral(
        "^(?:选(?:择)?|要)?第([一二两三四五六七八九十0-9]+)(?:个|条|节|位|名)?$")};
    QRegularExpression last{QStringLiteral("^(?:选(?:择)?)?(最后|最后一个|最后一节|最后一条)$")};
    QRegularExpression confirm{
        QStringLiteral("^(对|对的|是的|没错|就是他|就是她|就是这个|就是这一个)$")};
    QRegularExpression period{QStringLiteral("^(上午|早上|中午|下午|晚上|傍晚)(?:的|那节|那个|那堂)?$")};
    // The lazy group leaves a closing 这个 or 那个 to the optional tail, so 就是小明那个 captures 小明.
    QRegularExpression nameWrapper{QStringLiteral("^(?:就是|选(?:择)?|要)?(.+?)(?:这个|那个)?$")};
    // 那个 counts as a filler at the start only: 那个小明 becomes 小明, and 那个 alone becomes empty.
    QRegularExpression fillers{QStringLiteral("^(?:嗯+|呃+|额+|那个)+")};
    QRegularExpression leadingPunctuation{QStringLiteral("^[，,。．.！!？?；;]+")};
    QRegularExpression trailingPunctuation{QStringLiteral("[，,。．.！!？?；;]+$")};
    QRegularExpression particles{QStringLiteral("[吧呀哦噢]+$")};
    QRegularExpression spaces{aiChoiceSpace + QLatin1Char('+')};
};

const AiChoicePatterns &aiChoice()
{
    // Built on the first call and then shared, so the expressions are not set up again for each
    // reply.
    static const AiChoicePatterns patterns;
    return patterns;
}

bool aiChoiceMatches(const QRegularExpression &pattern, const QString &text)
{
    return pattern.match(text).hasMatch();
}

// Reads the number inside an ordinal. A single Chinese numeral is its place in the string plus
// one, so 三 is 3; other text goes through toInt. 12 is read as 12, but 十二 and a number too large
// for int give nothing.
std::optional<int> aiChoiceNumeral(const QString &text)
{
    static const QString numerals = QStringLiteral("一二三四五六七八九十");
    if (text == QStringLiteral("两"))
        return 2;
    if (text.size() == 1 && numerals.contains(text))
        return int(numerals.indexOf(text)) + 1;
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

struct AiChoiceCandidate {
    QString label;
    QString id;
};

// Turns a position into a zero-based index. With three candidates 最后一个 gives 2 and 第二个 gives 1,
// while 第0个 and 第四个 give nothing; an empty pool has no last entry.
std::optional<qsizetype> aiChoiceSelectionIndex(const QString &text, qsizetype count)
{
    if (count >= 1 && aiChoiceMatches(aiChoice().last, text))
        return count - 1;
    const QRegularExpressionMatch ordinal = aiChoice().ordinal.match(text);
    if (!ordinal.hasMatch())
        return std::nullopt;
    const auto k = aiChoiceNumeral(ordinal.captured(1));
    if (!k || *k < 1 || *k > count)
        return std::nullopt;
    return *k - 1;
}

// Takes the name out of a reply. Positions, confirmations and times of day are ruled out first, so
// a 第五个 that was out of range is not looked up as a name afterwards.
std::optional<QString> aiChoiceExtractName(const QString &text)
{
    if (aiChoiceMatches(aiChoice().ordinal, text) || aiChoiceMatches(aiChoice().last, text)
        || aiChoiceMatches(aiChoice().confirm, text) || aiChoiceMatches(aiChoice().period, text))
        return std::nullopt;
    const QRegularExpressionMatch match = aiChoice().nameWrapper.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QString name = match.captured(1).trimmed();
    if (name.isEmpty() || name.size() > 16)
        return std::nullopt;
    return name;
}

std::optional<QString> aiChoicePoolMatch(const QString &text, const QList<AiChoiceCandidate> &pool)
{
    if (const auto index = aiChoiceSelectionIndex(text, pool.size()))
        return pool.at(*index).id;
    // With several candidates a bare 对 does not say which one, and the name step below refuses it
    // too.
    if (pool.size() == 1 && aiChoiceMatches(aiChoice().confirm, text))
        return pool.first().id;
    const auto name = aiChoiceExtractName(text);
    if (!name)
        return std::nullopt;
    std::optional<QString> found;
    for (const AiChoiceCandidate &candidate : pool) {
        if (candidate.label.trimmed() != *name)
            continue;
        // A second candidate with the same label makes the name ambiguous, so neither is taken.
        if (found)
            return std::nullopt;
        found = candidate.id;
    }
    return found;
}

// Entries without an id cannot be chosen and are left out, so positions count only the entries
// that remain.
QList<AiChoiceCandidate> aiChoiceMemberPool(const QList<AiMemberV2> &members)
{
    QList<AiChoiceCandidate> pool;
    for (const AiMemberV2 &member : members)
        if (!member.id().isEmpty())
            pool.append({member.name(), member.id()});
    return pool;
}

// Passes a failed lookup through as nothing, so callers can wrap a pool match directly.
std::optional<AiVoiceCandidateChoice> aiChoiceDraftMember(const std::optional<QString> &id,
                                                          std::optional<QString> slotId)
{
    if (!id)
        return std::nullopt;
    return AiVoiceCandidateChoice{AiVoiceCandidateKind::draftMember, *id, std::move(slotId)};
}

std::optional<AiVoiceCandidateChoice> aiChoiceMatchDraft(const AiScheduleDraftV2 &draft,
                                                         const QString &text)
{
    if (draft.status() != AiScheduleDraftV2::statusDraft)
        return std::nullopt;
    QList<const AiDraftMemberSlotV2 *> open;
    // A slot is open while it is unresolved and has at least one candidate with an id.
    for (const AiDraftMemberSlotV2 &slot : draft.memberSlots())
        if (!slot.isResolved() && !aiChoiceMemberPool(slot.memberCandidates()).isEmpty())
            open.append(&slot);
    if (open.size() == 1)
        return aiChoiceDraftMember(
            aiChoicePoolMatch(text, aiChoiceMemberPool(open.first()->memberCandidates())),
            open.first()->slotId());
    // With no open slot the draft's own candidates are tried, and the choice then names no slot.
    if (open.isEmpty()) {
        const QList<AiChoiceCandidate> pool = aiChoiceMemberPool(draft.memberCandidates());
        if (pool.isEmpty())
            return std::nullopt;
        return aiChoiceDraftMember(aiChoicePoolMatch(text, pool), std::nullopt);
    }
    // Several open slots: only a name decides, and only when it fits one slot.
    const auto name = aiChoiceExtractName(text);
    if (!name)
        return std::nullopt;
    std::optional<AiVoiceCandidateChoice> hit;
    for (const AiDraftMemberSlotV2 *slot : open) {
        QList<QString> ids;
        for (const AiMemberV2 &member : slot->memberCandidates())
            if (!member.id().isEmpty() && member.name().trimmed() == *name)
                ids.append(member.id());
        // A slot where the name fits nobody, or two students, is passed over and does not end the
        // search. Only a second slot with exactly one fit does, since the name then no longer
        // tells which slot is meant.
        if (ids.size() != 1)
            continue;
        if (hit)
            return std::nullopt;
        hit = AiVoiceCandidateChoice{AiVoiceCandidateKind::draftMember, ids.first(), slot->slotId()};
    }
    return hit;
}

// The ranges overlap: hour 11 is both 上午 and 中午, hours 12 and 13 are both 中午 and 下午. Hours 0 to 5
// belong to no period. The last return relies on the period pattern having let through only the
// listed words.
bool aiChoiceInPeriod(const QString &period, int hour)
{
    if (period == QStringLiteral("上午") || period == QStringLiteral("早上"))
        return hour >= 6 && hour <= 11;
    if (period == QStringLiteral("中午"))
        return hour >= 11 && hour <= 13;
    if (period == QStringLiteral("下午"))
        return hour >= 12 && hour <= 17;
    return hour >= 18; // 晚上, 傍晚
}
} // namespace

QString AiVoiceCandidateChoice::normalize(const QString &text)
{
    QString result = text.trimmed();
    result.replace(QChar(0x3000), QLatin1Char(' '));
    // The order matters because these patterns are anchored. In 嗯，小明吧。 the filler must go before
    // the comma is at the start, and the full stop before 吧 is at the end. White space inside goes
    // last, so 第 二 个 becomes 第二个.
    result.remove(aiChoice().fillers);
    result.remove(aiChoice().leadingPunctuation);
    result.remove(aiChoice().trailingPunctuation);
    result.remove(aiChoice().particles);
    result.remove(aiChoice().spaces);
    return result.trimmed();
}

std::optional<AiVoiceCandidateChoice> AiVoiceCandidateChoice::match(
    const QList<AiMemberV2> &memberCandidates, const QList<AiLessonCandidateV2> &lessonCandidates,
    const std::optional<AiScheduleDraftV2> &draft, const QString &text)
{
    const QString normalized = normalize(text);
    // The length is checked after normalizing, so fillers and spaces do not count towards the 20.
    if (normalized.isEmpty() || normalized.size() > 20
        || aiChoice().newRequest.match(normalized).hasMatch())
        return std::nullopt;

    const QList<AiChoiceCandidate> members = aiChoiceMemberPool(memberCandidates);
    if (!members.isEmpty()) {
        const auto id = aiChoicePoolMatch(normalized, members);
        if (!id)
            return std::nullopt;
        return AiVoiceCandidateChoice{AiVoiceCandidateKind::member, *id, std::nullopt};
    }

    QList<const AiLessonCandidateV2 *> lessons;
    // Lessons in another state or without an id are not offered, and positions are counted without
    // them.
    for (const AiLessonCandidateV2 &lesson : lessonCandidates)
        if (lesson.lessonState() == 0 && !lesson.lessonId().isEmpty())
            lessons.append(&lesson);
    if (lessons.isEmpty())
        return draft ? aiChoiceMatchDraft(*draft, normalized) : std::nullopt;

    const QRegularExpressionMatch period = aiChoice().period.match(normalized);
    if (period.hasMatch()) {
        const AiLessonCandidateV2 *only = nullptr;
        int found = 0;
        for (const AiLessonCandidateV2 *lesson : lessons) {
            // A lesson without a start time fits no period.
            if (lesson->startTime()
                && aiChoiceInPeriod(period.captured(1), lesson->startTime()->time().hour())) {
                only = lesson;
                ++found;
            }
        }
        // 下午 picks the 15:00 lesson when the other is at 10:00. With no fit or several, the pool
        // match below finds nothing either, as a period word is no position, confirmation or name.
        if (found == 1)
            return AiVoiceCandidateChoice{AiVoiceCandidateKind::lesson, only->lessonId(), std::nullopt};
    }
    QList<AiChoiceCandidate> pool;
    for (const AiLessonCandidateV2 *lesson : lessons)
        pool.append({lesson->title(), lesson->lessonId()});
    const auto id = aiChoicePoolMatch(normalized, pool);
    if (!id)
        return std::nullopt;
    return AiVoiceCandidateChoice{AiVoiceCandidateKind::lesson, *id, std::nullopt};
}
