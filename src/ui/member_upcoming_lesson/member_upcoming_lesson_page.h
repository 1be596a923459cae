#pragma once

#include "core/app/clock.h"
#include "ui/routers/page.h"

#include <QCoro/QCoroTask>
#include <QVariantMap>
#include <memory>

class MemberUpcomingLessonLogic;
class QStackedWidget;
class RefreshList;

// The screen of "/MemberUpcomingLessonPage": a student's lessons of the next three months by
// day; a card opens its lesson and the list loads again when the lesson closes.
class MemberUpcomingLessonPage : public Page {
    Q_OBJECT
public:
    explicit MemberUpcomingLessonPage(const QVariantMap &arguments, const Clock &clock = Clock::system(),
                                      QWidget *parent = nullptr);
    ~MemberUpcomingLessonPage() override;

    MemberUpcomingLessonLogic *logic() const { return m_logic.get(); }
    RefreshList *list() const { return m_list; }
    QWidget *currentBody() const;

private:
    void refresh();
    QCoro::Task<void> refreshFromList();
    void release();
    QWidget *errorView();
    QWidget *emptyView();

    std::shared_ptr<MemberUpcomingLessonLogic> m_logic;
    QStackedWidget *m_body = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_error = nullptr;
    QWidget *m_empty = nullptr;
    RefreshList *m_list = nullptr;
    QMetaObject::Connection m_onClosed;
};
