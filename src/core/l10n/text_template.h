#pragma once

#include <QString>
#include <QStringView>
#include <initializer_list>

// Fills "{name}" placeholders of a text in one pass: an inserted value is never scanned again.
class TextTemplate {
public:
    struct Arg {
        QStringView name;
        QString value;
    };

    static QString fill(const QString &text, std::initializer_list<Arg> args);
    // Plain decimal digits, no grouping, "-" when negative.
    static QString wholeNumber(qint64 value);
};
