#pragma once

#include "ui/widgets/lazy_row_column.h"
#include "ui/widgets/list_footer.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class QTimer;

// A list of rows for screens that refresh and load more at their end: the desktop form of a
// pull-to-refresh list. A refresh button (and F5 where installed) asks for a refresh; scrolling
// on past the end, or a click on the footer, asks for more. The owner loads and tells the list
// what to show; the list never changes its footer on its own, except to loading when it asks.
class RefreshList : public QWidget {
    Q_OBJECT
public:
    using Footer = ListFooter;

    explicit RefreshList(QWidget *parent = nullptr);

    // Rows, top to bottom, above the footer; the list owns them.
    void addRow(QWidget *row);
    void removeRow(QWidget *row);
    void clearRows();
    // The rows added, then those made of setRows near the view, top to bottom.
    QList<QWidget *> rows() const;
    // Rows that grow with the practice, below the added ones: only those near the view are
    // made (LazyRowColumn); a reload keeps the scroll position.
    void setRows(LazyRowColumn::Rows rows);
    LazyRowColumn *lazyRows() const { return m_lazy; }

    void setFooter(Footer footer);
    // The footer's words, where a list says them its own way.
    void setFooterTexts(const QString &more, const QString &failed, const QString &end);
    Footer footer() const { return m_footer; }
    // The refresh button turns while a refresh runs and refuses a second one.
    void setRefreshing(bool refreshing);
    bool isRefreshing() const { return m_refreshing; }
    // A short note beside the refresh button after a refresh ("已刷新"), gone after a moment.
    void showRefreshDone(const QString &text);

    // The refresh button, for the owner to place (an app bar); it stays the list's.
    QPushButton *refreshButton() const { return m_refresh; }
    QLabel *refreshNote() const { return m_note; }
    // The note and the refresh button side by side, for an app bar's actions.
    QWidget *createBarActions(QWidget *parent);
    // F5 refreshes while the focus is anywhere inside scope (the owning page).
    void installRefreshShortcut(QWidget *scope);
    QScrollArea *scrollArea() const { return m_scroll; }

Q_SIGNALS:
    void refreshRequested();
    void loadMoreRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void requestRefresh();
    void requestMore();
    void updateRefreshIcon();

    QScrollArea *m_scroll;
    QWidget *m_column;
    QVBoxLayout *m_rows;
    LazyRowColumn *m_lazy;
    QStackedWidget *m_footerStack;
    QPushButton *m_more;
    QPushButton *m_retry;
    QLabel *m_end;
    QPushButton *m_refresh;
    QLabel *m_note;
    QTimer *m_noteTimer;
    Footer m_footer = Footer::hidden;
    bool m_refreshing = false;
    int m_angle = 0;
    QTimer *m_turn;
};
