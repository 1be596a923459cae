/*
 * Applies a text rule to line input through Qt's validator hook, and trims plain-text fields from
 * their change signal.
 */
#include "ui/recruit/recruit_text_filter.h"

#include <QPlainTextEdit>

RecruitTextFilter::RecruitTextFilter(Rule rule, QObject *parent)
    : QValidator(parent)
    , m_rule(std::move(rule))
{
}

QValidator::State RecruitTextFilter::validate(QString &input, int &pos) const
{
    const QString kept = m_rule(input);
    if (kept != input) {
        // Filtering just the text before the cursor shows how much of it survives. With a
        // digits-only rule, "1a2b" and the cursor at 3 become "12" and 2.
        pos = std::min(int(m_rule(input.left(pos)).size()), int(kept.size()));
        input = kept;
    }
    return Acceptable;
}

void RecruitTextFilter::capLength(QPlainTextEdit *field, int limit)
{
    QObject::connect(field, &QPlainTextEdit::textChanged, field, [field, limit] {
        const QString text = field->toPlainText();
        if (text.size() <= limit)
            return;
        // Setting the text emits textChanged again; that nested call finds the length within the
        // limit and returns.
        field->setPlainText(text.left(limit));
        field->moveCursor(QTextCursor::End);
    });
}
