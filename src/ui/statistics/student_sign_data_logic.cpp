/*
 * Loads the attendance rows for one counter and hands them on for display, lesson navigation and
 * Excel export. onInit() copies the route arguments into members and starts initData(), which
 * turns them into a request through requestBody() and stores the reply in m_records along with a
 * load state. The changed() signal tells listeners to read both again. Calling initData() again
 * repeats the same request, because the arguments stay as onInit() left them.
 */
#include "ui/statistics/student_sign_data_logic.h"

#include "core/app/route_navigator.h"
#include "core/app/service_locator.h"
#include "core/http/api_exception.h"
#include "core/http/page_request.h"
#include "core/service/statistics_service.h"
#include "core/util/student_sign_excel_export.h"

#include <QJsonArray>
#include <QPointer>

StudentSignDataLogic::StudentSignDataLogic(QObject *parent)
    : QObject(parent)
{
}

void StudentSignDataLogic::onInit(const QVariantMap &arguments)
{
    using Rows = QList<StatisticsResponseV3LessonMemberData>;
    const QVariant list = arguments.value(QStringLiteral("list"));
    // Both tests must pass, so a list of another element type is ignored even if QVariant could
    // convert it. m_list then stays unset and the request carries null lesson ids.
    if (list.canConvert<Rows>() && list.metaType() == QMetaType::fromType<Rows>())
        m_list = list.value<Rows>();
    m_title = arguments.value(QStringLiteral("title")).toString();
    m_subTitle = arguments.value(QStringLiteral("subTitle")).toString();
    const QVariant state = arguments.value(QStringLiteral("state"));
    // An absent or null state stays unset and is sent as JSON null, while a state of 0 is a real
    // filter and is sent as 0.
    if (!state.isNull() && state.isValid())
        m_state = state.toInt();
    const QVariant reason = arguments.value(QStringLiteral("reason"));
    if (!reason.isNull() && reason.isValid())
        m_reason = reason.toString();
    // A missing or unreadable time leaves the default taken when this object was constructed, so
    // the export has a valid start in either case.
    if (const QDateTime start = arguments.value(QStringLiteral("startDateTime")).toDateTime(); start.isValid())
        m_start = start;
    if (const QDateTime end = arguments.value(QStringLiteral("endDateTime")).toDateTime(); end.isValid())
        m_end = end;
    initData();
}

// No list gives null ids, but a list that is present and empty gives an empty array. Rows for
// lessons A, A and B give three entries in that order.
std::optional<QJsonObject> StudentSignDataLogic::requestBody() const
{
    QJsonValue lessonIds = QJsonValue::Null;
    if (m_list) {
        // One entry per row: a lesson with several students is listed once per student.
        QJsonArray ids;
        for (const StatisticsResponseV3LessonMemberData &row : *m_list) {
            if (!row.lessonId)
                return std::nullopt;
            ids.append(*row.lessonId);
        }
        lessonIds = ids;
    }
    return QJsonObject{{QStringLiteral("lessonIds"), lessonIds},
                       {QStringLiteral("state"), m_state ? QJsonValue(*m_state) : QJsonValue(QJsonValue::Null)},
                       {QStringLiteral("reason"), m_reason ? QJsonValue(*m_reason) : QJsonValue(QJsonValue::Null)}};
}

QCoro::Task<void> StudentSignDataLogic::initData()
{
    // This object may be destroyed while the request is pending. The lambdas therefore hold only
    // shared results, and members are touched again only after self is checked.
    QPointer<StudentSignDataLogic> self(this);
    auto records = std::make_shared<QList<MemberSignItemEntity>>();
    auto failed = std::make_shared<bool>(false);
    const std::optional<QJsonObject> body = requestBody();
    PageRequest::Action action = [records, body]() -> QCoro::Task<void> {
        // Throwing inside the action sends an unreadable row down the same error path as a failed
        // request, so onError sets the flag for both.
        if (!body)
            throw ApiException(-1, ApiException::unknownException());
        auto request = StatisticsService::memberSignList(*body);
        *records = co_await std::move(request);
    };
    PageRequest::Options options;
    options.showLoading = false;
    // Still told as usual; the list then says it did not load, with its retry.
    options.onError = [failed](const ApiException &) {
        *failed = true;
        return false;
    };
    // Only a retry after an error announces loading here. On the first load the state is already
    // loading.
    if (m_loadState == LoadState::State_Error) {
        m_loadState = LoadState::State_Loading;
        Q_EMIT changed();
    }
    auto task = PageRequest::request(std::move(action), std::move(options));
    co_await std::move(task);
    if (!self)
        co_return;
    // After a failure the shared list is still empty, so this also drops rows from an earlier
    // load.
    m_records = *records;
    if (*failed)
        m_loadState = LoadState::State_Error;
    else
        m_loadState = m_records.isEmpty() ? LoadState::State_Empty : LoadState::State_Success;
    Q_EMIT changed();
}

void StudentSignDataLogic::onItemClick(const MemberSignItemEntity &record)
{
    if (!record.lessonId || record.lessonId->isEmpty())
        return;
    bool ok = false;
    // A blank or non-numeric start leaves ok false, and the lesson page then gets an invalid
    // QVariant as its date instead of 1970.
    const qint64 start = record.startTime.value_or(QString()).trimmed().toLongLong(&ok);
    if (auto *navigator = locate<RouteNavigator>())
        navigator->push(QStringLiteral("/lessonDetailPage"),
                        {{QStringLiteral("lessonId"), *record.lessonId},
                         {QStringLiteral("selectedDateTime"), ok ? QVariant(QDateTime::fromMSecsSinceEpoch(start)) : QVariant()},
                         {QStringLiteral("fromStatistics"), true}});
}

QCoro::Task<void> StudentSignDataLogic::exportToExcel()
{
    auto task = StudentSignExcelExport::exportAndShare(m_title, m_subTitle, m_start, m_end, m_records);
    co_await std::move(task);
}

#include "moc_student_sign_data_logic.cpp"
