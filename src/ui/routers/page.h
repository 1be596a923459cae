#pragma once

#include <QVariant>
#include <QWidget>

// A screen shown by the navigator; it closes itself with a result for whoever opened it.
class Page : public QWidget {
    Q_OBJECT
public:
    explicit Page(QWidget *parent = nullptr);
    // A page destroyed without closing (its window went away) closes with no result.
    ~Page() override;

    // Asks the page to close, as a click beside a side panel does; a page with unsaved
    // input may refuse.
    virtual bool mayClose() { return true; }
    void close(const QVariant &result = {});
    bool isClosed() const { return m_closed; }
    // True while closing from the destructor: there is no widget left to take down.
    bool isBeingDestroyed() const { return m_destroying; }
    // Escape that nothing inside took closes the page (when it may close); set for pages
    // pushed over another.
    void setClosesOnEscape(bool closes) { m_closesOnEscape = closes; }

Q_SIGNALS:
    void closed(const QVariant &result);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_closesOnEscape = false;
    bool m_closed = false;
    bool m_destroying = false;
};
