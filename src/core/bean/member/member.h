#pragma once

#include <QColor>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// A student as the student list, the detail page and the add and edit forms see it.
// Reads its reply map strictly: a malformed student raises JsonConvertError.
class Member {
public:
    static constexpr QRgb defaultColor = 0xFF01A1EF;

    Member() = default;
    explicit Member(QString name)
        : name(std::move(name))
    { }

    static Member fromMap(const QJsonObject &json);
    // The body of the add and update requests; absent values are written as null.
    QJsonObject toMap() const;

    // Students are the same student by id; two without an id count as equal.
    bool operator==(const Member &other) const { return id == other.id; }

    bool showIndexHeader = false;
    std::optional<QString> id;
    QString name;
    std::optional<qint64> userId;
    QColor color = QColor::fromRgba(defaultColor);
    std::optional<QString> address;
    std::optional<qint64> status;
    std::optional<qint64> addTime;
    std::optional<QString> mobile;
    double total = 0;
    double process = 0;
    QString tagIndex = QStringLiteral("★");
    std::optional<qint64> state;
    double amount = 0;
    QStringList tagIds;
};

Q_DECLARE_METATYPE(Member)

// One student record shared by the screens that show and change it: what the hours and
// payment screens write shows in whoever opened them.
using SharedMember = std::shared_ptr<Member>;
Q_DECLARE_METATYPE(SharedMember)
