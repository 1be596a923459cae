#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// A failed student-tag request; the screen shows the message unchanged.
class MemberTagException : public std::exception {
public:
    explicit MemberTagException(QString message)
        : m_message(std::move(message))
        , m_what(m_message.toUtf8())
    { }
    QString message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};
