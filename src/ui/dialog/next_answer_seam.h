#pragma once

#include <QList>
#include <QQueue>
#include <optional>

// The test seam of a modal piece: while answers are queued, opening the piece records what it
// was asked and takes the next answer instead of showing anything.
template <class Answer, class Request>
class NextAnswerSeam {
public:
    void push(std::optional<Answer> answer) { m_answers.enqueue(std::move(answer)); }
    bool hasAnswer() const { return !m_answers.isEmpty(); }
    std::optional<Answer> take(Request request)
    {
        m_shown.append(std::move(request));
        return m_answers.dequeue();
    }
    QList<Request> shown() const { return m_shown; }
    void reset()
    {
        m_answers.clear();
        m_shown.clear();
    }

private:
    QQueue<std::optional<Answer>> m_answers;
    QList<Request> m_shown;
};
