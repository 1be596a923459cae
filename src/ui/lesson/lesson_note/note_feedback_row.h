#pragma once

#include "ui/lesson/lesson_note/student_feedback_state.h"

#include <QList>
#include <QWidget>

class QLineEdit;
class RatingStar;

// One student's feedback: avatar, name and five stars, the comment, and the phrase chips while
// the comment has the focus. Shows what it is given and hands every edit on.
class NoteFeedbackRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int commentLimit = 100;

    NoteFeedbackRow(const StudentFeedbackState &feedback, const QStringList &phrases,
                    QWidget *parent = nullptr);

    void setRating(int rating);
    int shownRating() const { return m_rating; }
    // Puts the comment in with the cursor at a place, and the focus on it.
    void setComment(const QString &comment, int cursor);
    QLineEdit *commentField() const { return m_comment; }
    QWidget *phraseChips() const { return m_chips; }
    QList<RatingStar *> stars() const { return m_stars; }

Q_SIGNALS:
    void starTapped(int star);
    void commentEdited(const QString &comment);
    // The insertion point is the selection's anchor, or -1 without one.
    void phraseTapped(const QString &phrase, int selectionBase);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_comment;
    QWidget *m_chips;
    QList<RatingStar *> m_stars;
    int m_rating = 0;
};
