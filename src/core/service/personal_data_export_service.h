#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QRectF>
#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>

class RequestClient;
class StorageService;

// The finished export: UTF-8 JSON text without a byte-order mark, and its file name.
struct PersonalDataExportFile {
    QByteArray bytes;
    QString fileName;
};

// A reply or document that is not the object an export is made of.
class PersonalDataFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The account's personal data as the server keeps it, cleaned of authentication secrets, with
// what exists only on this machine, as one JSON file. One instance per export.
class PersonalDataExportService {
public:
    PersonalDataExportService(RequestClient &client, StorageService *storage);

    // Fetches the export and builds the file; raises the client's ApiException or a
    // PersonalDataFormatError.
    QCoro::Task<PersonalDataExportFile> buildExportFile();

    // Keeps the server's key order; "localAppData" takes the place of any entry of that name.
    // Every string equal to sessionToken is dropped as well (nothing when it is empty).
    static PersonalDataExportFile buildFileFromData(const nlohmann::ordered_json &data,
                                                    const nlohmann::ordered_json &localData,
                                                    const QDateTime &when,
                                                    const QString &sessionToken = {});
    // A copy without the entries whose key names a secret, at every depth, and without the
    // strings equal to sessionToken.
    static nlohmann::ordered_json removeAuthenticationSecrets(const nlohmann::ordered_json &value,
                                                              const QString &sessionToken = {});
    // "personal_data_" and the local date as yyyyMMdd, then ".json".
    static QString fileNameFor(const QDateTime &when);

    // Writes the file where the user chose (owner-only, replaced whole), then hands it to the
    // share service with its name as text; raises std::runtime_error when either fails.
    static QCoro::Task<void> share(PersonalDataExportFile file, QString path);

    // A 2 x 2 square centred on the bottom edge of the application's window (400 x 800 when
    // there is none), in logical pixels.
    static QRectF sharePositionOrigin();

private:
    RequestClient &m_client;
    StorageService *m_storage;
};
