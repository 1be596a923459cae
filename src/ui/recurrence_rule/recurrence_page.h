#pragma once

#include "core/util/recurrence_properties.h"
#include "ui/routers/page.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <memory>

class Navigator;
class QLabel;
class QVBoxLayout;

// The frame of the repeat editors: a bar with the back arrow, the title and Done over a
// scrolling column. The editors change the caller's properties in place; Done closes with
// those same properties, the back arrow with nothing (the changes stay).
class RecurrencePage : public Page {
    Q_OBJECT
public:
    // Shows the page and completes with the properties on Done, or null on back.
    static QCoro::Task<std::shared_ptr<RecurrenceProperties>> open(Navigator *navigator,
                                                                  RecurrencePage *page);
    // The properties a closed page gave back, null for none.
    static std::shared_ptr<RecurrenceProperties> resultProperties(const QVariant &result);

protected:
    RecurrencePage(const QString &name, const QString &title,
                   std::shared_ptr<RecurrenceProperties> properties, QWidget *parent);

    // Runs before the page closes with its properties.
    virtual void beforeDone() {}
    void keyPressEvent(QKeyEvent *event) override;
    QVBoxLayout *column() const { return m_column; }

    // Shared pieces of the editors.
    QLabel *sectionLabel(const QString &text, const QString &name, QWidget *parent = nullptr);
    static QFrame *card(const QString &name, QWidget *parent);
    // A section label (or header row) with the space above and below it.
    static void addSection(class QBoxLayout *layout, QWidget *header);

private:
    std::shared_ptr<RecurrenceProperties> m_properties;
    QVBoxLayout *m_column;
};

// The tinted box at the bottom of the editors: a repeat mark and the summary line.
class RecurrenceSummaryBox : public QFrame {
    Q_OBJECT
public:
    RecurrenceSummaryBox(const QString &name, QWidget *parent);
    void setText(const QString &text);
    QString text() const;

private:
    QLabel *m_text;
};
