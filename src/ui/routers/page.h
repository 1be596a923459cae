#pragma once

#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>

class FormWrite;
class TypedInput;

// A screen shown by the navigator; it closes itself with a result for whoever opened it.
class Page : public QWidget {
    Q_OBJECT
public:
    explicit Page(QWidget *parent = nullptr);
    // A page destroyed without closing (its window went away) closes with no result.
    ~Page() override;

    // Asks the page to close, as a click beside a side panel does; a page with unsaved
    // input may refuse (a form asks first, and closes itself if the tutor gives it up).
    virtual bool mayClose();
    // Closes when the page may: its back button and Escape.
    void requestClose();
    // Makes the page a form: it opens on its first text field, and Escape, back or a click
    // beside it ask before typed text is thrown away. Call once the fields are made.
    void guardTypedInput();
    // While the form's write is on its way (sent, or awaiting the service's word), leaving says
    // the change is kept and still being confirmed, instead of asking to throw the input away.
    void followWrite(const FormWrite *write);
    // What the fields hold now counts as kept (after a load).
    void keepTypedInput();
    bool hasTypedInput() const;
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
    void askToDiscard();
    void askToLeaveUnsettled();

    std::unique_ptr<TypedInput> m_typed;
    QPointer<const FormWrite> m_write;
    bool m_closesOnEscape = false;
    bool m_closed = false;
    bool m_destroying = false;
};
