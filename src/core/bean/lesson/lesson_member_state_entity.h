#pragma once

#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>

class ActiveSubscription;

// One student of a lesson: attendance, hours deducted, absence reason and billing.
class LessonMemberStateEntity {
public:
    static constexpr const char *typeName = "LessonMemberStateEntity";

    std::optional<QString> id;
    // The decimal text of an ARGB value; readers fall back to a theme colour.
    std::optional<QString> color;
    std::optional<QString> name;
    // Signed in.
    bool state = false;
    std::optional<double> process;
    std::optional<double> total;
    std::optional<double> reduceHour;
    // One of the stored reason texts "请假", "旷课", "其他", whatever the display language.
    std::optional<QString> reason;
    std::optional<QString> memberId;
    std::optional<QString> lessonId;
    // 1: billed by subscription; anything else by lesson hours.
    std::optional<int> billingType;
    std::optional<QString> subscriptionId;
    int isDeleted = 0;
    // Fetched by the finish page; never part of the JSON.
    std::shared_ptr<const ActiveSubscription> activeSubscription;

    static LessonMemberStateEntity fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    // The student's item of the finish request.
    QJsonObject toFinishParamsJson() const;

    // The same student state: equal id, name and sign-in.
    bool operator==(const LessonMemberStateEntity &other) const;
};

size_t qHash(const LessonMemberStateEntity &member, size_t seed = 0);
