#pragma once

// Walks a window's Tab chain as a keyboard user does and names each stop that shows none of the
// theme's focus ring after Tab reached it where there was none before any key was pressed. A
// label's link counts as a stop of its own.
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTest>

struct TabRingWalk {
    QStringList seen;
    QStringList ringless;
    // The first stop Tab reached.
    QWidget *first = nullptr;

    // Starts with nothing focused inside `window`, or, given `from`, with the focus there as a
    // click leaves it; stops after `maxStops` or where the chain comes round.
    static TabRingWalk run(QWidget *window, int maxStops, QWidget *from = nullptr)
    {
        const bool dark = AppTheme::isDark();
        const QList<QColor> rings{AppTheme::focusRing(dark), AppTheme::focusRingOnPrimary()};
        // Pixels in a ring colour where there was another colour before: a filled button in the
        // accent colour already holds the light ring's colour.
        const auto newRingPixels = [&rings](const QImage &before, const QImage &after) {
            int count = 0;
            for (int y = 0; y < after.height() && y < before.height(); ++y)
                for (int x = 0; x < after.width() && x < before.width(); ++x)
                    count += after.pixelColor(x, y) != before.pixelColor(x, y) && rings.contains(after.pixelColor(x, y));
            return count;
        };
        if (from) {
            // Given afresh, as a click gives it: a focus kept from before keeps its ring.
            from->clearFocus();
            from->setFocus(Qt::MouseFocusReason);
        } else if (QWidget *focused = QApplication::focusWidget()) {
            focused->clearFocus();
        }
        const QImage before = window->grab().toImage();
        TabRingWalk walk;
        QTest::keyClick(from ? from : window, Qt::Key_Tab);
        for (int step = 0; step < maxStops; ++step) {
            QWidget *stop = QApplication::focusWidget();
            if (!stop)
                break;
            QString name = QString::fromLatin1(stop->metaObject()->className()) + u' ' + stop->objectName();
            if (auto *label = qobject_cast<QLabel *>(stop))
                name += u' ' + label->selectedText();
            if (walk.seen.contains(name))
                break;
            if (!walk.first)
                walk.first = stop;
            walk.seen << name;
            const QRect around = QRect(stop->mapTo(window, QPoint()), stop->size()).adjusted(-3, -3, 3, 3);
            if (newRingPixels(before.copy(around), window->grab(around).toImage()) == 0)
                walk.ringless << name;
            QTest::keyClick(stop, Qt::Key_Tab);
        }
        return walk;
    }
};
