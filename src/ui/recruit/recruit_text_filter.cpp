#include "ui/recruit/recruit_text_filter.h"

RecruitTextFilter::RecruitTextFilter(Rule rule, QObject *parent)
    : QValidator(parent)
    , m_rule(std::move(rule))
{
}

QValidator::State RecruitTextFilter::validate(QString &input, int &pos) const
{
    const QString kept = m_rule(input);
    if (kept != input) {
        pos = std::min(int(m_rule(input.left(pos)).size()), int(kept.size()));
        input = kept;
    }
    return Acceptable;
}
