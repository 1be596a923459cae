#pragma once

#include <QString>

// Hours a student gets back when a finished lesson is deleted.
struct MemberRefund {
    QString name; // empty when the student has no name
    double hours = 0;
};
