#pragma once

#include "core/bean/ai/ai_member_v2.h"

#include <QList>
#include <QString>

// How a student is named among candidates: the name, its tags when they tell same-named
// students apart, else the end of the id.
QString aiMemberDisplayLabel(const AiMemberV2 &member, const QList<AiMemberV2> &shownWith);
