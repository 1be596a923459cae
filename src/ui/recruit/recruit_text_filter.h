#pragma once

#include <QValidator>
#include <functional>

class QPlainTextEdit;

// Rewrites what is typed or pasted into a field instead of refusing it: the field keeps what
// the rule leaves of the text, and the cursor stays after what was kept before it.
class RecruitTextFilter : public QValidator {
    Q_OBJECT
public:
    using Rule = std::function<QString(const QString &)>;
    explicit RecruitTextFilter(Rule rule, QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;

    // A plain-text field takes no validator: this cuts what goes past limit as it is typed or
    // pasted, and leaves the cursor at the end.
    static void capLength(QPlainTextEdit *field, int limit);

private:
    Rule m_rule;
};
