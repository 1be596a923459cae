#pragma once

#include <QValidator>
#include <functional>

// Rewrites what is typed or pasted into a field instead of refusing it: the field keeps what
// the rule leaves of the text, and the cursor stays after what was kept before it.
class RecruitTextFilter : public QValidator {
    Q_OBJECT
public:
    using Rule = std::function<QString(const QString &)>;
    explicit RecruitTextFilter(Rule rule, QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;

private:
    Rule m_rule;
};
