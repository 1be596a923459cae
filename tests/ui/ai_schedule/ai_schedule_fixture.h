#pragma once

#include "core/bean/ai/ai_lesson_action_v2.h"
#include "core/bean/ai/ai_schedule_draft_v2.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QWidget>

// Records of the assistant built from the JSON the server sends, and readers of what the cards
// show.
namespace AiScheduleFixture {
inline QJsonObject object(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    Q_ASSERT_X(error.error == QJsonParseError::NoError, "AiScheduleFixture", qPrintable(error.errorString()));
    return document.object();
}

inline AiScheduleDraftV2 draft(const QByteArray &json)
{
    return AiScheduleDraftV2::fromJson(object(json));
}

inline AiScheduleDraftV2 draft(QJsonObject json)
{
    return AiScheduleDraftV2::fromJson(json);
}

inline AiLessonActionV2 action(const QByteArray &json)
{
    return AiLessonActionV2::fromJson(object(json));
}

// A local time as the server's milliseconds.
inline qint64 ms(QDate date, QTime time)
{
    return QDateTime(date, time).toMSecsSinceEpoch();
}

inline QWidget *row(const QWidget *root, const QString &name)
{
    return root->findChild<QWidget *>(name);
}

// The value shown in a label/value row, or a null string when the row is not there.
inline QString rowValue(const QWidget *root, const QString &name)
{
    const QWidget *found = row(root, name);
    const QLabel *value = found ? found->findChild<QLabel *>(QStringLiteral("aiInfoValue")) : nullptr;
    return value ? value->text() : QString();
}

inline QString rowBadge(const QWidget *root, const QString &name)
{
    const QWidget *found = row(root, name);
    const QLabel *badge = found ? found->findChild<QLabel *>(QStringLiteral("aiSourceBadge")) : nullptr;
    return badge ? badge->text() : QString();
}

inline QString labelText(const QWidget *root, const QString &name)
{
    const QLabel *label = root->findChild<QLabel *>(name);
    return label ? label->text() : QString();
}

// Shows a widget offscreen in a window of the given size and theme.
inline void showIn(QWidget *window, QSize size, bool dark)
{
    AppTheme::apply(*qApp, dark);
    window->resize(size);
    window->show();
}
} // namespace AiScheduleFixture
