#pragma once

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class QScrollArea;

// A column of rows in a scroll area that holds widgets for the rows near the view only: the rows
// on screen and one either side are made at once, the next view down and half a view up in the
// pauses after, two rows an event, and rows are dropped once a view further away (never the one with the focus), so a
// list of thousands opens, scrolls and refreshes at the cost of what is on screen. A row not yet made takes the height last measured for its kind; a made row's real
// height (for the column's width) replaces that guess, and a change above the view moves the
// scroll position with it, so what is on screen stays put. Made rows follow each other in the
// Tab order, and the scroll area brings a focused row into view, which makes its neighbours.
class LazyRowColumn : public QWidget {
    Q_OBJECT
public:
    struct Rows {
        int count = 0;
        // Rows of one kind share a height guess and the gap below them; absent: all kind 0.
        std::function<int(int row)> kind;
        // The row's widget, made with no parent; the column takes it.
        std::function<QWidget *(int row)> make;
        // What a row shows, where rows may be told apart: a widget made for a key is kept
        // across setRows for the row that has its key then, so a reload keeps the focus on it
        // and makes again only what changed. Absent: setRows makes every row anew.
        std::function<QString(int row)> key;
    };

    explicit LazyRowColumn(QScrollArea *scroll, QWidget *parent = nullptr);

    // Replaces every row; the scroll position stays where it is.
    void setRows(Rows rows);
    // The first height guess for rows of a kind, before any was measured.
    void setGuess(int kind, int height);
    // Space between a row of the kind and the next.
    void setGapAfter(int kind, int gap);
    // For rows whose own buttons ask for the setRows that drops them: a dropped row is hidden
    // and deleted once control is back in the event loop, not while its handler runs.
    void setReleaseLater(bool later) { m_releaseLater = later; }
    // For rows that cost milliseconds each: an event makes at most this many new rows (a kept
    // widget costs nothing and is not counted); the view's others follow in the next turns, top
    // first. 0, the default: the view's rows all at once.
    void setMostMadeAtOnce(int rows) { m_mostAtOnce = rows; }

    int count() const { return int(m_height.size()); }
    // A row's top in this widget, and the row at y (the last one from its top on; -1 before any).
    int rowTop(int row) const;
    int rowAt(int y) const;
    // The row's widget when it is made, else null.
    QWidget *rowWidget(int row) const;
    // The row a made widget shows now (rows move as a reload adds some above it); -1 for none.
    int rowOf(const QWidget *widget) const;
    // The made widgets, top to bottom.
    QList<QWidget *> madeRows() const;
    int madeCount() const { return int(m_made.size()); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fill();
    int viewHeight() const;
    int viewTop() const;
    // Makes the row's widget (or takes the one kept for its key) and measures it; rows above
    // `top` that change height add to `shift`. True when a widget was made or taken.
    bool makeAndMeasure(int row, int top, int &shift);
    void keepInPlace(int shift);
    // Whether the fill may make the row in this event (see setMostMadeAtOnce).
    bool mayMakeNow(int row) const;
    // Positions the made rows, drops those far from the view and any spare widgets left.
    void place(int top, int view, int ahead, bool madeAny);
    // In the pauses after a fill, rows a little further from the view are made a few at a time.
    std::optional<int> nextToPrefill() const;
    std::pair<int, int> prefillRange(int top, int view) const;
    void queuePrefill();
    void prefill();
    int gapAfter(int row) const;
    void updateTops();
    int measure(QWidget *widget) const;
    void orderFocus();
    void release(QWidget *widget) const;

    QPointer<QScrollArea> m_scroll;
    QPointer<QObject> m_viewport;
    Rows m_rows;
    std::vector<int> m_kind;
    std::vector<int> m_height;
    std::vector<int> m_top;
    // Each row's gapAfter, made again after setRows and setGapAfter.
    std::vector<int> m_gapBelow;
    std::vector<char> m_measured;
    std::map<int, QWidget *> m_made;
    // The keys of made rows, and widgets of the previous rows waiting for their key again.
    std::map<int, QString> m_madeKey;
    QHash<QString, QWidget *> m_spare;
    QHash<int, int> m_guess;
    // The kinds whose guess was taken from a row measured at the present width.
    QSet<int> m_guessed;
    QHash<int, int> m_gap;
    int m_total = 0;
    int m_measuredWidth = -1;
    int m_mostAtOnce = 0;
    // New rows made in this turn of the event loop, against m_mostAtOnce.
    int m_madeNow = 0;
    bool m_filling = false;
    bool m_changed = false;
    bool m_prefillQueued = false;
    bool m_releaseLater = false;
};
