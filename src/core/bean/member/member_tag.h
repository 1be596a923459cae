#pragma once

#include "core/bean/member/member_tag_color.h"

#include <QJsonObject>
#include <QString>

// One student tag. Reads leniently: any value becomes text and a bad value its default.
class MemberTag {
public:
    static MemberTag fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    bool operator==(const MemberTag &other) const { return id == other.id; }

    // The palette entry with exactly this key (case matters), else the "blue" one.
    static MemberTagColor memberTagColorOf(const QString &key);
    QColor bgColor() const { return memberTagColorOf(colorKey).background; }
    QColor inkColor() const { return memberTagColorOf(colorKey).ink; }

    QString id;
    QString label;
    QString colorKey = QStringLiteral("blue");
    int sortOrder = 0;
};
