#pragma once

#include "ui/widgets/backdrop.h"
#include "ui/widgets/focus_return.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class FormWrite;
class TypedInput;

// A modal card over the whole window: a scrim behind it. Escape dismisses it, as every layer
// of the window closes on Escape, unless it must be answered (a forced update); a click on the
// scrim dismisses it when dismissible. It takes the keyboard when it opens (its default button, else
// its first field or button), keeps Tab inside, and Enter that nothing took presses its default
// button. Never runs a nested event loop; callers await result().
class ModalSheet : public QWidget {
    Q_OBJECT
public:
    // The sheet covers the top-level window of anchor and owns panel. dismissible: a click
    // beside the panel dismisses it.
    ModalSheet(QWidget *anchor, QWidget *panel, bool dismissible = true);
    // A sheet destroyed with its window completes with no value, so no caller waits forever.
    ~ModalSheet() override;

    // Completes with the value given to finish(), or nothing when dismissed.
    QCoro::Task<std::optional<QVariant>> result();

    void finish(const QVariant &value);
    void dismiss();
    // Makes the panel a form, as `Page::guardTypedInput` does a page: its first text field takes
    // the keyboard, and Escape or a click beside it ask before typed text is thrown away. Call
    // once the panel's fields are made.
    void guardTypedInput();
    // While the form's write is on its way (sent, or awaiting the service's word), leaving says
    // the change is kept and still being confirmed, as `Page::followWrite` does.
    void followWrite(const FormWrite *write);
    // A sheet that must be answered ignores Escape too.
    void setMustAnswer(bool mustAnswer) { m_mustAnswer = mustAnswer; }

    QWidget *panel() const { return m_panel; }
    // Centred with a margin (the default), or across the bottom edge as a bottom sheet.
    enum class Placement { centred, bottom };
    void setPlacement(Placement placement) { m_placement = placement; placePanel(); }
    // Sizes and centres the panel again after its size hint changed.
    void refit() { placePanel(); }
    // The sheet currently open over a window, for tests and for stacking.
    static ModalSheet *current(QWidget *anyWidgetOfWindow);

Q_SIGNALS:
    void closed(bool hasValue, const QVariant &value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void close(bool hasValue, const QVariant &value);
    // Escape and a click beside the panel: dismisses, once a form's typed text is given up.
    void requestDismiss();
    void placePanel();

    QWidget *m_panel;
    FocusReturn m_focusReturn;
    // Its first frame dims a picture of the window, so opening it paints nothing under it; the
    // window shows live under it from the next turn.
    Backdrop m_backdrop{this};
    std::unique_ptr<TypedInput> m_typed;
    QPointer<const FormWrite> m_write;
    bool m_asking = false;
    quint64 m_askings = 0;
    // The question asked before leaving, while it stands.
    QPointer<ModalSheet> m_question;
    bool m_dismissible;
    bool m_mustAnswer = false;
    bool m_closed = false;
    Placement m_placement = Placement::centred;
};
