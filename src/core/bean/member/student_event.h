#pragma once

#include "core/bean/member/member.h"

// Payload of "addStudent", "updateStudent" and "deleteStudent".
struct StudentEvent {
    Member member;
};

Q_DECLARE_METATYPE(StudentEvent)
