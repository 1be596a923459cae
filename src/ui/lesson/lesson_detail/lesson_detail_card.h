#pragma once

#include "core/bean/note/lesson_tag.h"
#include "ui/lesson/lesson_detail/lesson_student_chip.h"

#include <QColor>
#include <QList>
#include <QWidget>
#include <optional>

// The card of the lesson detail: tags, colour, students and note, each row a tap target.
class LessonDetailCard : public QWidget {
    Q_OBJECT
public:
    struct Student {
        QString name;
        QColor color;
        LessonStudentChip::Mark mark = LessonStudentChip::Mark::remove;
        // Deleted from the student list since: still in the lesson, and said so under the chips.
        bool removed = false;
    };
    struct Content {
        QList<LessonTag> tags;
        QColor color;
        // None for a colour outside the palette: the row then has no subtitle.
        std::optional<QString> colorName;
        QList<Student> students;
    };

    explicit LessonDetailCard(const Content &content, QWidget *parent = nullptr);

Q_SIGNALS:
    void tagsTapped();
    void colorTapped();
    void noteTapped();
    void addStudentTapped();
    void studentTapped(int index);
    void studentRemoveRequested(int index);

private:
    QWidget *tagsRow(const QList<LessonTag> &tags);
    QWidget *colorRow(const QColor &color, const std::optional<QString> &name);
    QWidget *studentsSection(const QList<Student> &students);
    QWidget *noteRow();
};
