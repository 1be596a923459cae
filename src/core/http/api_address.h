#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <utility>

using QueryParameters = QList<std::pair<QString, QString>>;

// Where server calls go: "https://<host of the flavour>/kestrova-api/api/", or the address in
// KESTROVA_API_BASE. Plain http is refused except on the loopback interface, so the token
// never travels in clear text.
class ApiAddress {
public:
    struct Base {
        QString address; // ends with "/"; empty when refused
        QString error;   // why it was refused
    };

    static Base configured();
    static Base check(const QString &address);

    // The base followed by the path (leading "/" or not; doubled slashes collapsed) and the
    // query, every key and value percent-encoded ("+" included).
    static QUrl join(const QString &base, const QString &path, const QueryParameters &query = {});
};
