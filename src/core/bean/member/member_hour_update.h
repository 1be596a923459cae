#pragma once

#include <QMetaType>
#include <QString>

// One student's hours after a change; a list of these is the payload of
// "lesson_member_hours_updated".
struct MemberHourUpdate {
    QString memberId;
    double total = 0; // bought, after the change
    double process = 0; // consumed, after the change
};

Q_DECLARE_METATYPE(MemberHourUpdate)
