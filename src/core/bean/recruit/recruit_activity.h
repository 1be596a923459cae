#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// A recruiting activity as the tutor edits it and the server publishes it.
class RecruitActivity {
public:
    // Lenient: every field falls back to its default; a reply without a status is recruiting.
    static RecruitActivity fromJson(const QJsonObject &json);
    // The editable fields; never the status or the server's dates, and "id" only once saved.
    QJsonObject toJson() const;

    QString id;
    QString title;
    QString category;
    QString targetAudience; // several values joined by "、"
    QString intro;
    QString highlights; // one line each
    qint64 priceType = 0;
    std::optional<double> activityPrice;
    std::optional<double> originalPrice;
    QString priceNote;
    qint64 classMode = 0;
    QString scheduleText;
    QString address;
    std::optional<qint64> quota; // absent: unlimited
    std::optional<QDateTime> signupDeadline;
    qint64 coverType = 0;
    QString coverTemplate = QStringLiteral("default");
    QString coverUrl;
    qint64 status = 0; // a new activity is a draft
    std::optional<QDateTime> publishDate;
    std::optional<QDateTime> createDate;
    std::optional<QDateTime> updateDate;
};

// The share data of an activity or of one promoter: the mini-program code.
class RecruitShare {
public:
    static RecruitShare fromJson(const QJsonObject &json);

    QString id;
    QString qrCodeUrl;
};

// One entry of the activity list: the activity, its funnel figures and its share.
class RecruitActivitySummary {
public:
    static RecruitActivitySummary fromJson(const QJsonObject &json);

    RecruitActivity activity = RecruitActivity::fromJson({});
    QJsonObject stats;
    std::optional<RecruitShare> share;
};
