/*
 * Builds a note's media item from server JSON, with a default or an empty optional where a value
 * is missing or does not fit. The local path, upload progress and upload status are not read, so
 * an item built here counts as uploaded.
 */
#include "core/bean/note/lesson_note_media_item.h"

#include "core/json/json_read.h"

namespace {
// An integer as it stands (12 and 12.0 alike); integer text; else 0.
qint64 integerOrZero(const QJsonValue &value)
{
    if (JsonRead::isInteger(value))
        return value.toInteger();
    // A number with a fraction is not cut: 12.5 gives 0, while the text "12" goes on below and
    // gives 12.
    if (value.isDouble())
        return 0;
    bool ok = false;
    const qint64 parsed = JsonRead::textForm(value).trimmed().toLongLong(&ok, 10);
    return ok ? parsed : 0;
}
} // namespace

LessonNoteMediaItem LessonNoteMediaItem::fromJson(const QJsonObject &json)
{
    LessonNoteMediaItem item;
    item.id = JsonRead::toText(json.value(u"id"));
    item.section = JsonRead::toText(json.value(u"section")).value_or(QStringLiteral("content"));
    item.mediaType = integerOrZero(json.value(u"mediaType"));
    item.mediaUrl = JsonRead::toText(json.value(u"mediaUrl"));
    item.durationSeconds = integerOrZero(json.value(u"durationSeconds"));
    item.auditStatus = integerOrZero(json.value(u"auditStatus"));
    const QJsonValue signFailed = json.value(u"urlSignFailed");
    // Only a JSON true counts; 1 or the text "true" leaves the flag false.
    item.urlSignFailed = signFailed.isBool() && signFailed.toBool();
    item.clientRequestId = JsonRead::toText(json.value(u"clientRequestId")).value_or(QString());
    return item;
}
