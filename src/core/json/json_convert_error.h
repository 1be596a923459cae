#pragma once

#include <QString>
#include <stdexcept>

// A value that cannot become the type asked for. Record readers raise it; converting a
// single value catches it and prints the "asT<" line, converting a list lets it through.
class JsonConvertError : public std::runtime_error {
public:
    explicit JsonConvertError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// An element a list leaves out, with one console line, instead of failing whole: a record
// that cannot stand at all (a lesson without readable times) among readable ones.
class JsonElementLeftOut : public JsonConvertError {
public:
    using JsonConvertError::JsonConvertError;
};
