#pragma once

#include "core/bean/payment/member_sign_item_entity.h"
#include "core/bean/payment/statistics_response_v3_lesson_member_data.h"
#include "ui/widgets/load_state_layout.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QVariantMap>
#include <optional>

// The student-in-lesson rows behind one attendance counter, loaded once by the lessons of the
// counter's rows and the counter's filter, and exported as a workbook.
class StudentSignDataLogic : public QObject {
    Q_OBJECT
public:
    explicit StudentSignDataLogic(QObject *parent = nullptr);

    // The route's map: "list", "title", "subTitle", "state", "reason", "startDateTime", "endDateTime".
    void onInit(const QVariantMap &arguments);
    // A failure is told by the shared request helper and ends in the empty view; so is a row
    // whose lesson the app cannot read, without asking.
    QCoro::Task<void> initData();
    void onItemClick(const MemberSignItemEntity &record);
    QCoro::Task<void> exportToExcel();

    // {"lessonIds": the rows' lesson ids in order, or null without rows; "state"; "reason"};
    // nothing when a row names no lesson: asked without it, the list would miss its rows.
    std::optional<QJsonObject> requestBody() const;

    LoadState loadState() const { return m_loadState; }
    const QList<MemberSignItemEntity> &records() const { return m_records; }
    const QString &title() const { return m_title; }
    const QString &subTitle() const { return m_subTitle; }

Q_SIGNALS:
    void changed();

private:
    std::optional<QList<StatisticsResponseV3LessonMemberData>> m_list;
    QString m_title;
    QString m_subTitle;
    std::optional<int> m_state;
    std::optional<QString> m_reason;
    QDateTime m_start = QDateTime::currentDateTime();
    QDateTime m_end = QDateTime::currentDateTime();
    LoadState m_loadState = LoadState::State_Loading;
    QList<MemberSignItemEntity> m_records;
};
