/*
 * Builds a student's label from its trimmed name and non-blank tags, and adds the last four
 * characters of the id when name and tags still leave same-named students alike.
 */
#include "core/ai/ai_member_display.h"

namespace {
QString aiMemberTagDescriptor(const AiMemberV2 &member)
{
    QStringList tags;
    for (const QString &tag : member.tags())
        if (!tag.trimmed().isEmpty())
            tags.append(tag.trimmed());
    return tags.join(QLatin1Char('/'));
}
} // namespace

QString aiMemberDisplayLabel(const AiMemberV2 &member, const QList<AiMemberV2> &shownWith)
{
    const QString name = member.name().trimmed();
    const QString descriptor = aiMemberTagDescriptor(member);
    QString label = name;
    if (!descriptor.isEmpty())
        label += QStringLiteral(" · ") + descriptor;

    // The list holds the student itself once.
    int sameName = 0;
    int sameDescriptor = 0;
    for (const AiMemberV2 &other : shownWith) {
        if (other.name().trimmed() != name)
            continue;
        ++sameName;
        if (aiMemberTagDescriptor(other) == descriptor)
            ++sameDescriptor;
    }
    // Of two students called Leo, tags "piano" and "math" are enough; an untagged Leo gets the id
    // ending even when the other one has tags.
    if (sameName <= 1 || (!descriptor.isEmpty() && sameDescriptor <= 1))
        return label;
    const QString id = member.id();
    return label + QStringLiteral(" · #") + (id.isEmpty() ? QStringLiteral("?") : id.right(4));
}
