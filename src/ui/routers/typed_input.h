#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QString>

class FormWrite;
class QWidget;

// The text fields of a form and what they held when it opened (or last loaded): whether
// anything typed since would be thrown away, and the field the form starts on.
class TypedInput {
public:
    explicit TypedInput(QWidget *form);

    // What the fields hold now is what the form holds: after a load or a save.
    void keep();
    // Whether a field holds other text than it was kept with, spaces around aside (a field
    // added since: any text).
    bool changed() const;
    // The first enabled, editable, shown text field in the Tab order.
    QWidget *firstField() const;
    // Asks "放弃已填写的内容？" (取消 the default); true when the tutor gives the text up.
    static QCoro::Task<bool> askToDiscard();
    // Asks whether to leave a form whose saved change is kept and still being confirmed (取消
    // the default); true when the tutor leaves. The question stands only while the write is on
    // its way and the form is there: settled, the form itself says what became of it.
    static QCoro::Task<bool> askToLeaveUnsettled(QObject *form, const FormWrite *write);

private:
    static QCoro::Task<bool> askToLeaveUnsettledQuestion();

    QPointer<QWidget> m_form;
    QHash<const QWidget *, QString> m_kept;
};
