#pragma once

#include "core/http/unsettled_writes.h"
#include "core/http/write_action.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <memory>

// The write a form sends, followed until the service settles it. Each content of the form is
// one action: the same unchanged form saved again repeats its key, a changed form is a new
// action. While its write is unsettled the form says 确认中… and sends no other content, which
// could make a second record while the first may still land. It hears how its write settled,
// unless it is sending meanwhile: then its own answer tells.
class FormWrite : public QObject {
    Q_OBJECT
public:
    explicit FormWrite(QObject *parent = nullptr);

    // The action for the content: the last one while it is unchanged, else a new one.
    std::shared_ptr<WriteAction::State> actionFor(const QByteArray &content);
    // The same content was sent before from elsewhere (the form opened again) and is being
    // confirmed: the form follows that write as its own, and saving it again repeats its key.
    bool followSame(const QString &path, const QByteArray &content);
    // A write of the form is unsettled, and it sent other content.
    bool unsettledOtherThan(const QByteArray &content) const { return unsettled() && content != m_content; }
    bool unsettled() const;
    // Its write is on its way: being sent, or sent and not settled yet. Leaving the form then
    // says the change is being saved, never that what was typed is thrown away.
    bool onItsWay() const;
    // The form's own read-back found its write applied: settled now, quietly, so no later word
    // about it comes.
    void foundApplied();

    // While one lives the form is sending: the writes left unsettled meanwhile are its own, those
    // of its action and, for a form whose writes go through another's action (the lesson
    // detail's), those naming one of records.
    class Sending {
    public:
        Sending(FormWrite *write, QStringList records);
        ~Sending();
        Sending(const Sending &) = delete;
        Sending &operator=(const Sending &) = delete;

    private:
        QPointer<FormWrite> m_write;
    };
    Sending sending(QStringList records = {}) { return Sending(this, std::move(records)); }

Q_SIGNALS:
    void unsettledChanged(bool unsettled);
    void onItsWayChanged(bool onItsWay);
    // A write of the form settled while it was not sending.
    void settled(UnsettledWrites::Outcome outcome, const QString &message);

private:
    void takeNewWrites();
    void onSettled(const UnsettledWrite &write, UnsettledWrites::Outcome outcome, const QString &message);
    void tellIfChanged();

    WriteAction m_action;
    QByteArray m_content;
    bool m_hasContent = false;
    QSet<QByteArray> m_keys; // the form's writes kept unsettled
    int m_sending = 0;
    QSet<QByteArray> m_before; // kept before the sending began
    QStringList m_records;
    bool m_shownUnsettled = false;
    bool m_shownOnItsWay = false;
};
