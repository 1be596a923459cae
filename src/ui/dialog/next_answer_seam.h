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

// The test calls of a modal piece over a seam of its own; Owner keeps apart the seams of pieces
// with the same answer and request types.
template <class Owner, class Answer, class Request>
class WithNextAnswerSeam {
public:
    static void setNextAnswerForTesting(std::optional<Answer> answer) { seam().push(std::move(answer)); }
    static QList<Request> shownForTesting() { return seam().shown(); }
    static void resetForTesting() { seam().reset(); }

    static NextAnswerSeam<Answer, Request> &seam()
    {
        static NextAnswerSeam<Answer, Request> instance;
        return instance;
    }
};
