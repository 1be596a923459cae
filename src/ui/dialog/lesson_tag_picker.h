#pragma once

#include "core/bean/note/lesson_tag.h"
#include "ui/dialog/dialog_card.h"
#include "ui/dialog/next_answer_seam.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <optional>

class FlowLayout;
class LessonTagPickerLogic;
class QLabel;
class QPushButton;
class QScrollArea;

// The lesson tag sheet: the catalogue as square chips, four to a row, the chosen ones as
// badges above them, and the way to the tag manager. At most 70 % of the window high. Its test
// seam records the current tags show() was given.
class LessonTagPicker : public DialogCard,
                        public WithNextAnswerSeam<LessonTagPicker, QList<LessonTag>, QList<LessonTag>> {
    Q_OBJECT
public:
    explicit LessonTagPicker(const QList<LessonTag> &currentTags, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    LessonTagPickerLogic *logic() const { return m_logic; }

    // Completes with the chosen catalogue tags (possibly none) on confirm, with nothing when
    // cancelled or dismissed.
    static QCoro::Task<std::optional<QList<LessonTag>>> show(QWidget *context,
                                                             QList<LessonTag> currentTags);


Q_SIGNALS:
    void confirmed(const QList<LessonTag> &tags);
    void cancelled();

private:
    void refresh();
    void rebuildChips();
    QCoro::Task<void> openManager();

    LessonTagPickerLogic *m_logic;
    QWidget *m_selectedRow;
    FlowLayout *m_badges;
    QWidget *m_grid;
    QScrollArea *m_scroll;
    QPushButton *m_confirm;
    QList<LessonTag> m_chipsFor;
};
