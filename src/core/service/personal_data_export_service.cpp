/*
 * Fetches the account's data from the server, turns it into a dated JSON file and passes that on
 * for sharing. buildExportFile posts the request, checks that the reply has an object under
 * "data", adds a few values held locally and gives both to buildFileFromData. That step strips
 * secrets through removeAuthenticationSecrets, serialises the result and names it. The caller then
 * hands the finished file to share, which writes it before opening the share step. Only the fetch
 * needs an instance; the other steps are static and keep nothing between calls.
 */
#include "core/service/personal_data_export_service.h"

#include "core/app/environment_config.h"
#include "core/app/frame_prefs.h"
#include "core/app/route_navigator.h"
#include "core/app/service_locator.h"
#include "core/http/reply_data.h"
#include "core/http/request_client.h"
#include "core/service/share_service.h"
#include "core/service/storage_service.h"
#include "core/util/save_file_mobile.h"

#include <nlohmann/json.hpp>

namespace {
using OrderedJson = nlohmann::ordered_json;

const QString personalDataPath = QStringLiteral("user/exportPersonalData");

// Drops underscores, hyphens and case before comparing, so "access_token", "Access-Token" and
// "accessToken" all become "accesstoken". The whole name must match: "tokenCount" stays in the
// export. A new entry in the list has to be lower case without separators, or it can never match.
bool personalDataIsSecretKey(const std::string &key)
{
    static const QStringList secretKeys{
        QStringLiteral("password"),    QStringLiteral("passwordhash"), QStringLiteral("passwordsalt"),
        QStringLiteral("token"),       QStringLiteral("accesstoken"),  QStringLiteral("refreshtoken"),
        QStringLiteral("verifycode"),  QStringLiteral("smscode")};
    QString normalised = QString::fromStdString(key);
    normalised.remove(u'_');
    normalised.remove(u'-');
    return secretKeys.contains(normalised.toLower());
}

// Leaves out what must not be in the file; false when the value itself goes.
bool personalDataKeep(const OrderedJson &value, const std::string &token)
{
    return token.empty() || !value.is_string() || value.get_ref<const std::string &>() != token;
}
} // namespace

PersonalDataExportService::PersonalDataExportService(RequestClient &client, StorageService *storage)
    : m_client(client)
    , m_storage(storage)
{
}

QCoro::Task<PersonalDataExportFile> PersonalDataExportService::buildExportFile()
{
    QString path = personalDataPath;
    const std::optional<RawData> raw = co_await m_client.post<RawData>(std::move(path));
    ReplyData::requireSuccess(raw);
    const std::string text = raw ? raw->bytes.toStdString() : std::string();
    // With exceptions turned off, malformed or empty text gives a discarded value. That is not an
    // object, so it ends in the same PersonalDataFormatError as a reply without "data".
    OrderedJson reply = OrderedJson::parse(text, nullptr, false);
    if (!reply.is_object() || !reply.contains("data") || !reply["data"].is_object())
        throw PersonalDataFormatError("个人信息导出数据格式异常");
    OrderedJson local = OrderedJson::object();
    local["privacyPolicyAgreed"] = m_storage && m_storage->getBool(FramePrefs::isAgreePrivacy, false);
    local["appVersion"] = EnvironmentConfig::appVersion().toStdString();
    // Without storage the token is empty, which turns off the filter by value; the filter by key
    // name still works.
    const QString token = m_storage ? m_storage->getString(FramePrefs::userToken) : QString();
    co_return buildFileFromData(reply["data"], local, QDateTime::currentDateTime(), token);
}

// Builds the copy recursively. With sessionToken "T", {"a":{"token":"x"},"b":["T",1]} becomes
// {"a":{},"b":[1]}: emptied containers stay. The parent tests a string before descending, so a
// bare string passed in at the top comes back unchanged.
OrderedJson PersonalDataExportService::removeAuthenticationSecrets(const OrderedJson &value,
                                                                  const QString &sessionToken)
{
    const std::string token = sessionToken.toStdString();
    if (value.is_object()) {
        OrderedJson cleaned = OrderedJson::object();
        for (auto entry = value.begin(); entry != value.end(); ++entry) {
            // The key is tested before any descent, so a secret key takes its whole subtree with
            // it.
            if (personalDataIsSecretKey(entry.key()) || !personalDataKeep(entry.value(), token))
                continue;
            cleaned[entry.key()] = removeAuthenticationSecrets(entry.value(), sessionToken);
        }
        return cleaned;
    }
    if (value.is_array()) {
        OrderedJson cleaned = OrderedJson::array();
        for (const OrderedJson &element : value)
            if (personalDataKeep(element, token))
                cleaned.push_back(removeAuthenticationSecrets(element, sessionToken));
        return cleaned;
    }
    return value;
}

PersonalDataExportFile PersonalDataExportService::buildFileFromData(const OrderedJson &data,
                                                                    const OrderedJson &localData,
                                                                    const QDateTime &when,
                                                                    const QString &sessionToken)
{
    OrderedJson document = removeAuthenticationSecrets(data, sessionToken);
    // Without this check a null would quietly become an object at the assignment below, and an
    // array would raise the JSON library's own type error.
    if (!document.is_object())
        throw PersonalDataFormatError("个人信息导出内容不是对象");
    // Assigning to an existing key keeps its place.
    document["localAppData"] = removeAuthenticationSecrets(localData, sessionToken);
    // Indents by two spaces and leaves non-ASCII text as UTF-8. Invalid bytes become the
    // replacement character, where the default handler would throw and lose the whole export.
    const std::string text = document.dump(2, ' ', false, OrderedJson::error_handler_t::replace);
    return {QByteArray::fromStdString(text), fileNameFor(when)};
}

QString PersonalDataExportService::fileNameFor(const QDateTime &when)
{
    // The conversion comes before the date is taken: 20:00 UTC on the 5th is 04:00 on the 6th at
    // UTC+8, so the name carries the 6th.
    return QStringLiteral("personal_data_") + when.toLocalTime().date().toString(QStringLiteral("yyyyMMdd"))
           + QStringLiteral(".json");
}

QCoro::Task<void> PersonalDataExportService::share(PersonalDataExportFile file, QString path)
{
    // The write has to finish first, and the path it returns is the one shared, not the one asked
    // for.
    const QString written = co_await SaveFileMobile::saveAt(path, file.bytes);
    QStringList files{written};
    QString text = file.fileName;
    const QRectF anchor = sharePositionOrigin();
    co_await ShareService::current().shareSaved(std::move(files), std::move(text), anchor);
}

QRectF PersonalDataExportService::sharePositionOrigin()
{
    QSizeF size(400, 800);
    if (RouteNavigator *navigator = locate<RouteNavigator>()) {
        const QSizeF window = navigator->windowSize();
        if (!window.isEmpty())
            size = window;
    }
    // For the 400 x 800 default this gives x 199, y 798, so the square ends exactly at the bottom
    // edge.
    return QRectF(size.width() / 2 - 1, size.height() - 2, 2, 2);
}
