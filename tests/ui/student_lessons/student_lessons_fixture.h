#pragma once

// A student's lesson screens and the booking requests over the loopback service: the lesson
// screens' service with the student's lessons and the bookings, a window of pages, and a
// navigator stand-in that records what a screen opens.
#include "../lesson_detail/lesson_detail_fixture.h"
#include "core/app/route_navigator.h"
#include "core/util/async_event.h"
#include "fake_student_lesson_api.h"
#include "ui/widgets/elided_label.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

struct StudentLessonsFixture : LessonDetailFixture {
    std::unique_ptr<FakeStudentLessonApi> studentLessons =
        std::make_unique<FakeStudentLessonApi>(*service, *devices, *lessons);
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    Navigator *navigator = nullptr;

    StudentLessonsFixture()
    {
        window->resize(960, 640);
        navigator = navigatorIn(*window);
        window->show();
    }
    ~StudentLessonsFixture()
    {
        window.reset();
        QCoreApplication::processEvents();
    }

    // A lesson of the default schedule with the student in it, as it stands on the service.
    QString lessonOf(const QString &memberId, const QDateTime &start, const QString &title, bool signedIn = true,
                     double reduceHour = 1.0)
    {
        const QString id = add(FakeLessonApi::single(start, 60, title));
        lessons->addMemberState(id, FakeLessonApi::memberState(memberId, QStringLiteral("小明"), 0xFF3D4FB5, signedIn,
                                                                reduceHour));
        return id;
    }
};

// Records what a screen opens, in place of the window's navigator; a push completes when
// finish() is called, or with no result when the navigator goes, as the window's does.
class RecordingNavigator : public RouteNavigator {
public:
    ~RecordingNavigator() override { m_done->set(); }
    QCoro::Task<QVariant> push(QString route, QVariantMap args = {}) override
    {
        pushed.append({route, args});
        // Held by the push itself: the navigator may go before it resumes.
        const std::shared_ptr<AsyncEvent> done = m_done;
        co_await done->wait();
        co_return QVariant();
    }
    void finish()
    {
        m_done->set();
        m_done = std::make_shared<AsyncEvent>();
    }

    QList<QPair<QString, QVariantMap>> pushed;

private:
    std::shared_ptr<AsyncEvent> m_done = std::make_shared<AsyncEvent>();
};

namespace StudentLessonsUi {
template <class T>
T *child(QWidget *root, const QString &name)
{
    return root ? root->findChild<T *>(name) : nullptr;
}

inline QString text(QWidget *root, const QString &name)
{
    if (auto *elided = child<ElidedLabel>(root, name))
        return elided->fullText();
    if (auto *label = child<QLabel>(root, name))
        return label->text();
    if (auto *button = child<QPushButton>(root, name))
        return button->text();
    return QStringLiteral("<absent>");
}

// The texts of the named labels under root, top to bottom.
inline QStringList texts(QWidget *root, const QString &name)
{
    QStringList found;
    for (QLabel *label : root->findChildren<QLabel *>(name))
        if (label->isVisibleTo(root))
            found.append(qobject_cast<ElidedLabel *>(label) ? static_cast<ElidedLabel *>(label)->fullText()
                                                             : label->text());
    return found;
}
} // namespace StudentLessonsUi
