#pragma once

#include "ui/dialog/dialog_card.h"
#include "ui/dialog/next_answer_seam.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>
#include <optional>

class QScrollArea;

// The lesson colour sheet: the 22 palette colours as labelled tiles, four to a row, the
// current one marked. A click on a tile closes it with that position at once. Its test seam
// records the position showCalendarColorPicker was given.
class CalendarColorPicker : public DialogCard, public WithNextAnswerSeam<CalendarColorPicker, int, int> {
    Q_OBJECT
public:
    // names label the tiles position for position; position is the marked tile (0 to 21).
    CalendarColorPicker(const QStringList &names, int position, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    // Its height is its own: a share of the window, cut between rows of tiles.
    bool hasHeightForWidth() const override { return false; }

    // The palette position of a colour, 0 for a colour outside the palette.
    static int positionOf(const QColor &color);


Q_SIGNALS:
    void picked(int position);
    void cancelled();

private:
    QWidget *m_grid;
    QScrollArea *m_scroll;
};

// Completes with the picked palette position, or nothing when cancelled or dismissed.
QCoro::Task<std::optional<int>> showCalendarColorPicker(QWidget *context, QStringList names,
                                                        int position);
