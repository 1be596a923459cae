#pragma once

#include "core/bean/member/member.h"

// Payload of "refreshMember": the student after its lesson hours changed.
struct RefreshMember {
    Member member;
};

Q_DECLARE_METATYPE(RefreshMember)
