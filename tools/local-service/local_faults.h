#pragma once

#include <QJsonArray>
#include <QList>
#include <QString>
#include <optional>

// Faults for trying the app against by hand and in tests, each set by a query text such as
// "path=lessonV3/addLesson&delayMs=3000&times=1": delayMs holds the requests back and then
// applies and answers them as usual; code answers them with that code in the envelope
// (10020: the session has ended) without applying them; closeUnanswered=1 applies them and
// then closes the connection without a byte of answer (the app's network layer sends such a
// request again by itself); holdAnswer=1 applies them and never answers (a service frozen after
// the write: the app's limit ends the wait); times limits how many requests a fault serves; a
// fault without a path serves every path.
class LocalFaults {
public:
    struct Fault {
        QString path;
        int delayMs = 0;
        int code = 0;
        bool closeUnanswered = false;
        bool holdAnswer = false;
        int times = -1; // until cleared
    };

    // The fault a query text describes; nothing, with the reason in *error, for a bad one.
    static std::optional<Fault> parse(const QString &query, QString *error);

    void add(const Fault &fault) { m_faults.append(fault); }
    void clear() { m_faults.clear(); }
    // The first fault serving the path, used once more; nothing when none does.
    std::optional<Fault> take(const QString &path);
    QJsonArray toJson() const;

private:
    QList<Fault> m_faults;
};
