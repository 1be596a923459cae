#pragma once

// The command line of the lesson screens' demos: the case to show, "dark", a window size
// WIDTHxHEIGHT and a picture file to save.
#include "ui/theme/app_theme.h"
#include "ui/theme/app_typography.h"

#include <QApplication>
#include <QRegularExpression>
#include <QSize>
#include <QStringList>
#include <QTimer>
#include <QWidget>

struct LessonDemoArgs {
    QString which;
    QSize size{1280, 800};
    QString out;
};

// Reads the arguments and gives the application the app's fonts and the asked theme.
inline LessonDemoArgs lessonDemoStart(QApplication &app, const QString &defaultCase)
{
    const QStringList args = app.arguments();
    LessonDemoArgs demo;
    demo.which = args.value(1, defaultCase);
    AppTypography::install(app, QStringLiteral("zh"));
    AppTheme::apply(app, args.contains(QStringLiteral("dark")));
    for (const QString &arg : args.mid(2)) {
        const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)$")).match(arg);
        if (match.hasMatch())
            demo.size = QSize(match.captured(1).toInt(), match.captured(2).toInt());
        else if (arg.endsWith(QLatin1String(".png")))
            demo.out = arg;
    }
    return demo;
}

// With a picture file, saves the window after the delay and quits.
inline void lessonDemoShot(QWidget &window, const QString &out, int delayMs)
{
    if (out.isEmpty())
        return;
    QTimer::singleShot(delayMs, &window, [&window, out] {
        window.grab().save(out);
        QApplication::quit();
    });
}
