#pragma once

#include <QWidget>
#include <functional>

class AiLessonCandidateV2;

// One band of the assistant's box of lesson candidates: its top (with the header when the
// answer named its request), one candidate, or its foot. A long list is made band by band as it
// comes near the view, so each band paints its share of the box's border instead of the box
// being one widget around every row.
class AiLessonCandidateFrame : public QWidget {
    Q_OBJECT
public:
    enum class Band { top, row, foot };

    // The box's top, named "ai-lesson-candidates"; with the header when `named`.
    static AiLessonCandidateFrame *top(bool named);
    // A candidate's row: title over time and, at its right, the done badge (state 1) or the
    // pick button (state 0, calling onPick); `divided` draws the line above it.
    static AiLessonCandidateFrame *row(const AiLessonCandidateV2 &candidate, bool named, bool divided,
                                       std::function<void()> onPick);
    static AiLessonCandidateFrame *foot();

    // A row's title ("课程" when the lesson has none) and time, as painted.
    const QString &title() const { return m_title; }
    const QString &timeText() const { return m_time; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    AiLessonCandidateFrame(Band band, bool divided);
    // The width the title and time may take, left of the badge or button.
    int textWidth() const;

    Band m_band;
    bool m_divided;
    // A row's texts are painted: a list of hundreds made two labels and their style a row.
    QString m_title;
    QString m_time;
    QWidget *m_trailing = nullptr;
};
