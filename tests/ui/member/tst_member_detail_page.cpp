// The student's page opens over whatever is shown, side panels included, closes with the
// student it was given and leads to the student's records and coming lessons.
#include "test_registry.h"
#include "core/app/route_navigator.h"
#include "core/app/service_locator.h"
#include "ui/member/member_detail_page.h"
#include "ui/app/placeholder_page.h"
#include "ui/routers/desktop_side_panel.h"

#include <QLabel>
#include <QTest>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {
// Keeps what the page asks to open.
class MemberDetailRecordingNavigator : public RouteNavigator {
public:
    // The task runs as soon as it is called, so the route is recorded by the time the click
    // returns. It finishes at once with an invalid value, as if the opened page had closed without
    // a result.
    QCoro::Task<QVariant> push(QString route, QVariantMap args = {}) override
    {
        pushed.append({route, args});
        co_return QVariant();
    }
    QList<QPair<QString, QVariantMap>> pushed;
};
} // namespace

// Opens the student's page with MemberDetailPage::open() over a plain window and checks how it
// stacks, what it closes with and where its rows lead. open() is handed just the student, so
// init() has a window on screen beforehand. One test counts the side panels before and after
// closing; the other puts a recording navigator into the service locator and reads the routes it
// was asked for.
class TestMemberDetailPage : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QWidget> window;

    static Member student()
    {
        Member member(u"王小明"_s);
        member.id = u"m-7"_s;
        member.color = QColor::fromRgba(0xFF8B1FA9);
        return member;
    }

private Q_SLOTS:
    void init()
    {
        window = std::make_unique<QWidget>();
        window->resize(1200, 800);
        window->show();
    }
    // The side panels are children of the window and go with it.
    void cleanup() { window.reset(); }

    void opensOverAnOpenSidePanelAndClosesWithTheStudent_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("back button") << false;
        QTest::newRow("escape") << true;
    }
    void opensOverAnOpenSidePanelAndClosesWithTheStudent()
    {
        QFETCH(bool, byEscape);
        // No pointer is kept: the window is its parent and deletes it.
        new DesktopSidePanel(new PlaceholderPage(u"/lessonDetailPage"_s), window.get());
        QCOMPARE(window->findChildren<DesktopSidePanel *>().size(), 1);

        MemberDetailPage *page = MemberDetailPage::open(student());
        QVERIFY(page);
        const auto panels = window->findChildren<DesktopSidePanel *>();
        QCOMPARE(panels.size(), 2);
        // Children are listed in order, with the panel added later at the end.
        QCOMPARE(panels.last()->page(), page);
        QVERIFY(page->isVisible());
        // The newer panel is the one on top.
        QTRY_VERIFY(panels.last()->isAncestorOf(window->childAt(window->width() - 240, 400)));
        QCOMPARE(page->findChild<QLabel *>(u"appBarTitle"_s)->text(), u"学员详情"_s);
        QCOMPARE(page->findChild<QLabel *>(u"memberDetailName"_s)->text(), u"王小明"_s);

        QVariant result;
        connect(page, &Page::closed, this, [&result](const QVariant &value) { result = value; });
        if (byEscape)
            QTest::keyClick(page, Qt::Key_Escape);
        else
            QTest::mouseClick(page->findChild<QPushButton *>(u"appBarBack"_s), Qt::LeftButton);
        // There is no wait here, so the page has to report its closing within the key press or
        // click. Removing the panel may take longer, which is why the count below is retried.
        QVERIFY(result.canConvert<Member>());
        QCOMPARE(result.value<Member>().id, std::optional<QString>(u"m-7"_s));
        QCOMPARE(result.value<Member>().name, u"王小明"_s);
        // The lesson detail under it stays open.
        QTRY_COMPARE(window->findChildren<DesktopSidePanel *>().size(), 1);
    }

    void opensTheStudentsRecordsAndComingLessons()
    {
        auto navigator = std::make_shared<MemberDetailRecordingNavigator>();
        ServiceLocator::instance().put<RouteNavigator>(navigator);
        MemberDetailPage *page = MemberDetailPage::open(student());
        QVERIFY(page);
        // Rows are clicked once the page has been laid out, as a user sees them.
        QTRY_VERIFY(page->findChild<QAbstractButton *>(u"memberDetailRecords"_s)->height() > 0);
        QTest::mouseClick(page->findChild<QAbstractButton *>(u"memberDetailRecords"_s), Qt::LeftButton);
        QTest::mouseClick(page->findChild<QAbstractButton *>(u"memberDetailUpcoming"_s), Qt::LeftButton);
        // Taken out before the comparisons, because a failing QCOMPARE returns at once and would
        // leave the recorder in place for later tests. The local shared pointer keeps it readable.
        ServiceLocator::instance().remove<RouteNavigator>();
        const QVariantMap arguments{{u"memberId"_s, u"m-7"_s}, {u"memberName"_s, u"王小明"_s}};
        // One push for one click, in click order. Both routes get the same id and name, by which
        // the opened page knows its student.
        QCOMPARE(navigator->pushed.size(), 2);
        QCOMPARE(navigator->pushed[0].first, u"/MemberLessonRecordPage"_s);
        QCOMPARE(navigator->pushed[0].second, arguments);
        QCOMPARE(navigator->pushed[1].first, u"/MemberUpcomingLessonPage"_s);
        QCOMPARE(navigator->pushed[1].second, arguments);
    }
};

KESTROVA_TEST_MAIN(TestMemberDetailPage)
#include "tst_member_detail_page.moc"
