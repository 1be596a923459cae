#pragma once

#include "ui/routers/route_table.h"

class Navigator;

// Every named route of the application.
class RouteGet {
public:
    static inline const QString homePage = QStringLiteral("/homePage");
    static inline const QString splashPage = QStringLiteral("/splashPage");
    static inline const QString agreementPage = QStringLiteral("/agreementPage");
    static inline const QString lessonDetailPage = QStringLiteral("/lessonDetailPage");
    static inline const QString finishLessonPage = QStringLiteral("/FinishLessonPage");
    static inline const QString lessonNotePage = QStringLiteral("/LessonNotePage");
    static inline const QString editNotePage = QStringLiteral("/EditNotePage");
    static inline const QString newLoginPage = QStringLiteral("/NewLoginPage");

    // Pages that navigate on their own reach the navigator through the locator.
    static RouteTable getPages();
};
