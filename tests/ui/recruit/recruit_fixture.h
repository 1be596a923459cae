#pragma once

// A window with pages over a signed-in test service with its recruiting side.
#include "fake_recruit_api.h"
#include "session_fixture.h"
#include "ui/app/main_window.h"
#include "ui/app/placeholder_page.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/routers/navigator.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QInputMethodEvent>

#include <QLabel>
#include <QTest>
#include <memory>

struct RecruitFixture {
    std::unique_ptr<SessionFixture> f = std::make_unique<SessionFixture>();
    std::unique_ptr<FakeRecruitApi> recruit = std::make_unique<FakeRecruitApi>(*f->service, *f->api);
    std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>();
    Navigator *navigator = nullptr;

    explicit RecruitFixture(QSize size = QSize(1000, 760))
    {
        qputenv("KESTROVA_API_BASE", f->service->baseUrl().toUtf8());
        f->setToken(f->api->addSession(QStringLiteral("书房电脑"), QStringLiteral("linux"), 0));
        AppTheme::apply(*qApp, false);
        // The recruiting layouts change at 900, below the window's own minimum.
        window->setMinimumSize(320, 240);
        window->resize(size);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qFatal("the window was not shown");
        RouteTable routes;
        routes.add(QStringLiteral("/home"), [](const QVariant &) { return new Page; });
        navigator = new Navigator(routes, window->pageStack(), window.get());
        ServiceLocator::instance().put<RouteNavigator>(
            std::shared_ptr<RouteNavigator>(navigator, [](RouteNavigator *) {}));
        navigator->replaceAll(QStringLiteral("/home"));
    }
    ~RecruitFixture()
    {
        f->overlay->waitUntilLoadingEnds();
        window.reset();
        ServiceLocator::instance().remove<RouteNavigator>();
        recruit.reset();
        f.reset();
    }

    // The title of the placeholder on top, if one is.
    QString placeholderTitle() const
    {
        auto *title = navigator->currentPage()->findChild<QLabel *>(QStringLiteral("appBarTitle"));
        return title ? title->text() : QString();
    }
    ModalSheet *sheet() const { return ModalSheet::current(window.get()); }
};

// Types text as an input method commits it (QTest's key clicks take ASCII only).
inline void recruitType(QWidget *field, const QString &text)
{
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(field, &commit);
}

inline void recruitClick(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}
