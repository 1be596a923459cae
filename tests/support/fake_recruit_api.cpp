/*
 * Answers the recruiting calls of a test service from lists of JSON objects held in memory. The
 * constructor ties each path to a handler; a handler reads the body or query, finds its record by
 * id through indexOf, changes the list in place and wraps the result in an envelope. Ids come from
 * one shared counter, and lead figures are counted when an activity is shown, so a changed lead
 * shows up in the next activity list. Tests can seed and read the same lists directly, and state
 * with restore carries everything but the uploaded bytes and the scripted audit answers.
 */
#include "fake_recruit_api.h"

#include "body_kinds.h"
#include "fake_device_api.h"
#include "fake_member_api.h"
#include "fake_note_api.h"

#include <QDateTime>
#include <QImage>
#include <QPainter>

namespace {
// The fields that a save overwrites on an activity. Status, dates, share and figures are left out,
// so a save can't touch them. saveActivity checks the kind of these same 17 fields, so a key added
// here needs its kind there too.
const QStringList &recruitEditableKeys()
{
    static const QStringList keys{
        QStringLiteral("title"), QStringLiteral("category"), QStringLiteral("targetAudience"),
        QStringLiteral("intro"), QStringLiteral("highlights"), QStringLiteral("priceType"),
        QStringLiteral("activityPrice"), QStringLiteral("originalPrice"), QStringLiteral("priceNote"),
        QStringLiteral("classMode"), QStringLiteral("scheduleText"), QStringLiteral("address"),
        QStringLiteral("quota"), QStringLiteral("signupDeadline"), QStringLiteral("coverType"),
        QStringLiteral("coverTemplate"), QStringLiteral("coverUrl")};
    return keys;
}

// The lead fields a client may set, used by both add and update. The id, "source", "createTime"
// and "memberId" are absent, so values sent for them are ignored. recruitLeadWrongField lists the
// same keys with their kinds, and the two must stay in step.
const QStringList &recruitLeadKeys()
{
    static const QStringList keys{
        QStringLiteral("activityId"), QStringLiteral("name"), QStringLiteral("phone"),
        QStringLiteral("grade"), QStringLiteral("subject"), QStringLiteral("intendedTime"),
        QStringLiteral("status"), QStringLiteral("remark"), QStringLiteral("nextFollowDate"),
        QStringLiteral("referrerName")};
    return keys;
}

// Reads a field as text so that ids compare equal whether they were stored or sent as number or
// text: 12 and "12" both give "12". A missing or null field gives an empty string, which the
// callers take as "no id". A number with a fraction gives "0", the default of toInteger.
QString recruitField(const QJsonObject &body, const QString &key)
{
    const QJsonValue value = body.value(key);
    return value.isDouble() ? QString::number(value.toInteger()) : value.toString();
}

// A lead's fields of another kind than the app sends: empty when none. The activity is named by
// number or text.
QString recruitLeadWrongField(const QJsonObject &body)
{
    using Kind = BodyKinds::Kind;
    // Both kinds are accepted for the activity's id because every comparison of it goes through
    // recruitField, which turns a whole number into text first.
    return BodyKinds::wrongField(body, {{u"activityId", Kind::text | Kind::integer}, {u"name", Kind::text}, {u"phone", Kind::text},
                                        {u"grade", Kind::text}, {u"subject", Kind::text}, {u"intendedTime", Kind::text},
                                        {u"status", Kind::integer}, {u"remark", Kind::text}, {u"nextFollowDate", Kind::integer},
                                        {u"referrerName", Kind::text}});
}

// Milliseconds since the epoch, the unit of every date made here, including the demo's signup
// deadline.
qint64 recruitNow()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// The one reply for an id that names no record, shared by the handlers of activities, leads,
// promoters and media.
TestService::Reply recruitNotFound()
{
    return TestService::failure(404, QStringLiteral("记录不存在"));
}

// A picture for addresses that name no upload: a square code-like pattern on white.
QByteArray recruitMadePicture(const QString &id)
{
    // The pattern is 12 cells of 17 pixels, 204 in all, starting at 20 and ending at 224, which
    // leaves a white margin on each side of the 240 pixels.
    QImage image(240, 240, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The pattern depends on the id alone, so asking again for the same id in one run gives the
    // same picture, and different ids usually look different.
    const uint seed = qHash(id);
    // Each cell takes one bit of the hash, numbered row * 12 + column and wrapped at 31 to keep
    // the shift below the width of the 32-bit seed. Row 2, column 7 is cell 31 and so uses bit 0
    // again, like the first cell.
    for (int row = 0; row < 12; ++row)
        for (int column = 0; column < 12; ++column)
            if ((seed >> ((row * 12 + column) % 31)) & 1u)
                painter.fillRect(20 + column * 17, 20 + row * 17, 17, 17, QColor(0x0F, 0x17, 0x2A));
    // Painting has to be finished before the image is encoded.
    painter.end();
    return TestService::png(image);
}
} // namespace

// Registers all paths at once. The handlers capture this object, so it must be alive whenever the
// service calls one of them.
FakeRecruitApi::FakeRecruitApi(TestService &service, const FakeDeviceApi &devices)
    : SignedInFake(service, devices)
{
    const QString get = QStringLiteral("GET");
    const QString post = QStringLiteral("POST");
    // Gives the activities in stored order, which is newest first because addActivity prepends.
    // Each entry is built afresh by summaryOf, so its counts match the leads of the moment.
    install(QStringLiteral("recruit/activity/list"), get, [this](const Request &) {
        QJsonArray list;
        for (const QJsonObject &activity : m_activities)
            list.append(summaryOf(activity));
        return TestService::envelope(list);
    });
    install(QStringLiteral("recruit/activity/save"), post, [this](const Request &r) { return saveActivity(r); });
    install(QStringLiteral("recruit/activity/publish"), post, [this](const Request &r) { return publishActivity(r); });
    install(QStringLiteral("recruit/activity/status"), post, [this](const Request &r) { return activityStatus(r); });
    install(QStringLiteral("recruit/lead/list"), get, [this](const Request &r) { return listLeads(r); });
    install(QStringLiteral("recruit/lead/add"), post, [this](const Request &r) { return addLeadReply(r); });
    install(QStringLiteral("recruit/lead/update"), post, [this](const Request &r) { return updateLead(r); });
    install(QStringLiteral("recruit/lead/delete"), post, [this](const Request &r) { return deleteLead(r); });
    install(QStringLiteral("recruit/lead/convert"), post, [this](const Request &r) { return convertLead(r); });
    install(QStringLiteral("recruit/lead/follow/list"), get, [this](const Request &r) { return followList(r); });
    install(QStringLiteral("recruit/lead/follow/add"), post, [this](const Request &r) { return followAdd(r); });
    install(QStringLiteral("recruit/promoter/list"), get, [this](const Request &r) { return listPromoters(r); });
    install(QStringLiteral("recruit/promoter/save"), post, [this](const Request &r) { return savePromoter(r); });
    // These two paths share one handler, since both find a promoter and change a single field; the
    // flag tells whether it is the status or the code image.
    install(QStringLiteral("recruit/promoter/qrcode"), post,
            [this](const Request &r) { return promoterChange(r, false); });
    install(QStringLiteral("recruit/promoter/status"), post,
            [this](const Request &r) { return promoterChange(r, true); });
    install(QStringLiteral("recruit/profile"), get,
            [this](const Request &) { return TestService::envelope(m_profile); });
    // The body replaces the whole profile instead of being merged into it: a field that the body
    // leaves out is gone afterwards. The kinds are checked first, so a refused body leaves the old
    // profile as it was.
    install(QStringLiteral("recruit/profile/save"), post, [this](const Request &r) {
        if (auto wrong = BodyKinds::refused(r.json().toObject(), {{u"teachingYears", BodyKinds::integer},
                                                                  {u"showPhone", BodyKinds::integer},
                                                                  {u"showWechat", BodyKinds::integer},
                                                                  {u"mediaConsent", BodyKinds::integer}}))
            return *wrong;
        m_profile = r.json().toObject();
        return TestService::envelope(m_profile);
    });
    install(QStringLiteral("recruit/media/list"), get, [this](const Request &) {
        QJsonArray list;
        for (const QJsonObject &media : m_media)
            list.append(media);
        return TestService::envelope(list);
    });
    // Drops the list entry but not the bytes in m_files, so the address of an uploaded file still
    // serves it after the delete.
    install(QStringLiteral("recruit/media/delete"), post, [this](const Request &r) {
        const qsizetype at = indexOf(m_media, recruitField(r.json().toObject(), QStringLiteral("mediaId")));
        if (at < 0)
            return recruitNotFound();
        m_media.removeAt(at);
        return TestService::envelope(QJsonValue::Null);
    });
    install(QStringLiteral("recruit/activity/cover/upload"), post, [this](const Request &r) { return uploadCover(r); });
    install(QStringLiteral("recruit/media/upload"), post, [this](const Request &r) { return uploadMedia(r); });
    // Pictures are fetched as plain addresses, without the session's headers.
    m_service.on(QStringLiteral("recruit/file"), [this](const Request &r) { return file(r); }, get);
}

// All kinds draw on one counter, so numbers don't repeat between kinds: on a new object an
// activity gets "act-1" and a lead added next gets "lead-2". restore must bring the counter back,
// or new ids could collide with restored ones.
QString FakeRecruitApi::nextId(const QString &kind)
{
    return kind + QLatin1Char('-') + QString::number(m_nextId++);
}

// Gives the position of the first record with this id, or -1. An empty id matches nothing, even a
// record without an id, and the save handlers rely on that to tell a new record from an update.
// The position holds only until the list is next changed.
qsizetype FakeRecruitApi::indexOf(const QList<QJsonObject> &list, const QString &id) const
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (!id.isEmpty() && recruitField(list[i], QStringLiteral("id")) == id)
            return i;
    return -1;
}

// The id goes into the query as it stands, without percent-encoding, so it should hold only
// characters that are plain in a query, as the ids of nextId do. The address is valid for an id
// without an upload too, since file then draws a picture.
QString FakeRecruitApi::fileUrl(const QString &id) const
{
    return m_service.baseUrl() + QStringLiteral("recruit/file?id=") + id;
}

// Keeps an id that the caller supplies, as number or text, and makes one otherwise; the returned
// id is always text. Given ids aren't checked for duplicates, and with two alike the one added
// last is found, because it stands first.
QString FakeRecruitApi::addActivity(QJsonObject activity, const QJsonObject &stats)
{
    QString id = recruitField(activity, QStringLiteral("id"));
    if (id.isEmpty()) {
        id = nextId(QStringLiteral("act"));
        activity.insert(u"id", id);
    }
    if (!stats.isEmpty())
        activity.insert(u"stats", stats);
    // saveActivity relies on the new activity being at index 0.
    m_activities.prepend(activity);
    return id;
}

// Works like addActivity: a given id is kept and the newest lead comes first. A "createTime" that
// is already present is kept, so a test can place a lead in the past. The activity that the lead
// names is not looked up.
QString FakeRecruitApi::addLead(QJsonObject lead)
{
    QString id = recruitField(lead, QStringLiteral("id"));
    if (id.isEmpty()) {
        id = nextId(QStringLiteral("lead"));
        lead.insert(u"id", id);
    }
    if (!lead.contains(u"createTime"))
        lead.insert(u"createTime", recruitNow());
    m_leads.prepend(lead);
    return id;
}

QJsonObject FakeRecruitApi::activity(const QString &id) const
{
    const qsizetype at = indexOf(m_activities, id);
    return at < 0 ? QJsonObject() : m_activities[at];
}

QJsonObject FakeRecruitApi::lead(const QString &id) const
{
    const qsizetype at = indexOf(m_leads, id);
    return at < 0 ? QJsonObject() : m_leads[at];
}

QList<QJsonObject> FakeRecruitApi::activities() const
{
    return m_activities;
}

// Splits a stored activity into the three parts a client gets: the plain activity, its figures and
// its share, which is null until there is one. It works on copies, so counted figures are not
// written back to the store.
QJsonObject FakeRecruitApi::summaryOf(const QJsonObject &stored) const
{
    QJsonObject activity = stored;
    activity.remove(u"stats");
    activity.remove(u"share");
    QJsonObject stats = stored.value(u"stats").toObject();
    const QString id = recruitField(stored, QStringLiteral("id"));
    qint64 leads = 0;
    qint64 enrolled = 0;
    // Counts the leads of this activity, with status 2 as enrolled. In the demo data the piano
    // course has leads with status 0, 4 and 2, which gives a leadCount of 3 and an enrolledCount
    // of 1.
    for (const QJsonObject &lead : m_leads) {
        if (recruitField(lead, QStringLiteral("activityId")) != id)
            continue;
        ++leads;
        enrolled += lead.value(u"status").toInt() == 2 ? 1 : 0;
    }
    // Figures stored with the activity win over the counted ones, so a test can show numbers that
    // its leads don't add up to.
    if (!stats.contains(u"leadCount"))
        stats.insert(u"leadCount", leads);
    if (!stats.contains(u"enrolledCount"))
        stats.insert(u"enrolledCount", enrolled);
    return {{QStringLiteral("activity"), activity},
            {QStringLiteral("stats"), stats},
            {QStringLiteral("share"), stored.value(u"share").isObject() ? stored.value(u"share") : QJsonValue::Null}};
}

// Creates or updates, depending on the id in the body: none makes a draft, a known one updates,
// and an unknown one is refused. The kinds are checked before anything else, so a refused body
// neither creates a draft nor uses up an id.
FakeRecruitApi::Reply FakeRecruitApi::saveActivity(const Request &request)
{
    const QJsonObject body = request.json().toObject();
    using Kind = BodyKinds::Kind;
    if (auto wrong = BodyKinds::refused(
            body, {{u"title", Kind::text}, {u"category", Kind::text}, {u"targetAudience", Kind::text}, {u"intro", Kind::text},
                   {u"highlights", Kind::text}, {u"priceType", Kind::integer}, {u"activityPrice", Kind::number},
                   {u"originalPrice", Kind::number}, {u"priceNote", Kind::text}, {u"classMode", Kind::integer},
                   {u"scheduleText", Kind::text}, {u"address", Kind::text}, {u"quota", Kind::integer},
                   {u"signupDeadline", Kind::integer}, {u"coverType", Kind::integer}, {u"coverTemplate", Kind::text},
                   {u"coverUrl", Kind::text}}))
        return *wrong;
    const QString id = recruitField(body, QStringLiteral("id"));
    qsizetype at = indexOf(m_activities, id);
    // An id of 0 sent as a number counts as given, since it reads as "0", and is refused here
    // unless an activity has it.
    if (!id.isEmpty() && at < 0)
        return recruitNotFound();
    if (at < 0) {
        // The draft starts with only what the client can't send; the loop below fills in the rest
        // as for an update.
        addActivity({{QStringLiteral("status"), 0}, {QStringLiteral("createDate"), recruitNow()}});
        at = 0;
    }
    // Taken after the possible prepend, which may move the list's elements and would leave an
    // earlier reference dangling.
    QJsonObject &stored = m_activities[at];
    // A save is complete, not partial: an editable field missing from the body becomes null,
    // whatever it held before. The explicit null matters because QJsonObject::insert removes the
    // key when it is given an undefined value.
    for (const QString &key : recruitEditableKeys())
        stored.insert(key, body.value(key).isUndefined() ? QJsonValue(QJsonValue::Null) : body.value(key));
    stored.insert(u"updateDate", recruitNow());
    QJsonObject reply = stored;
    reply.remove(u"stats");
    reply.remove(u"share");
    return TestService::envelope(reply);
}

// Publishing again renews the date but keeps the existing share, so a code already handed out
// stays the same. The reply is the full summary, because the client needs the share along with the
// activity.
FakeRecruitApi::Reply FakeRecruitApi::publishActivity(const Request &request)
{
    const qsizetype at = indexOf(m_activities, recruitField(request.json().toObject(), QStringLiteral("activityId")));
    if (at < 0)
        return recruitNotFound();
    QJsonObject &stored = m_activities[at];
    stored.insert(u"status", 1);
    stored.insert(u"publishDate", recruitNow());
    if (!stored.value(u"share").isObject()) {
        // The share's id doubles as its code and as the id of its picture. Nothing is uploaded
        // under it, so the address leads to a drawn pattern.
        const QString shareId = nextId(QStringLiteral("share"));
        stored.insert(u"share", QJsonObject{{QStringLiteral("id"), shareId},
                                            {QStringLiteral("shareCode"), shareId},
                                            {QStringLiteral("qrCodeUrl"), fileUrl(shareId)}});
    }
    return TestService::envelope(summaryOf(stored));
}

// Stores the status as it was sent, without checking its kind or whether the change makes sense
// from the present one. Unlike publishing, it sets no publish date and makes no share, even for
// status 1.
FakeRecruitApi::Reply FakeRecruitApi::activityStatus(const Request &request)
{
    const QJsonObject body = request.json().toObject();
    const qsizetype at = indexOf(m_activities, recruitField(body, QStringLiteral("activityId")));
    if (at < 0)
        return recruitNotFound();
    m_activities[at].insert(u"status", body.value(u"status"));
    QJsonObject reply = m_activities[at];
    reply.remove(u"stats");
    reply.remove(u"share");
    return TestService::envelope(reply);
}

FakeRecruitApi::Reply FakeRecruitApi::listLeads(const Request &request) const
{
    const QString activityId = request.query.queryItemValue(QStringLiteral("activityId"));
    // Whether the query has a status is kept apart from its value, because 0 is a real status:
    // without this, "no filter" and "status 0" would look alike.
    const bool byStatus = request.query.hasQueryItem(QStringLiteral("status"));
    const int status = request.query.queryItemValue(QStringLiteral("status")).toInt();
    QJsonArray list;
    // Both filters must hold when both are given. In the demo data, status 4 alone finds two
    // leads, and together with the piano course's id just one. A lead without a status counts as
    // 0.
    for (const QJsonObject &lead : m_leads) {
        if (!activityId.isEmpty() && recruitField(lead, QStringLiteral("activityId")) != activityId)
            continue;
        if (byStatus && lead.value(u"status").toInt() != status)
            continue;
        list.append(lead);
    }
    return TestService::envelope(list);
}

// Copies only the known fields, and only those present, so a lead made with just a name has no
// "status" key at all; the readers here treat that as 0.
FakeRecruitApi::Reply FakeRecruitApi::addLeadReply(const Request &request)
{
    const QJsonObject body = request.json().toObject();
    if (auto wrong = BodyKinds::refused(recruitLeadWrongField(body)))
        return *wrong;
    // Leads added through the service carry source 0, while the demo leads carry 1.
    QJsonObject lead{{QStringLiteral("source"), 0}};
    for (const QString &key : recruitLeadKeys())
        if (body.contains(key))
            lead.insert(key, body.value(key));
    const QString id = addLead(lead);
    // Read back from the store so that the reply has the id and creation time that addLead put in.
    // The local variable hides the method of the same name, hence this->.
    return TestService::envelope(this->lead(id));
}

// A partial update, unlike saveActivity: a field missing from the body keeps its value. The reply
// carries no data, so a client has to list the leads again to see the result.
FakeRecruitApi::Reply FakeRecruitApi::updateLead(const Request &request)
{
    const QJsonObject body = request.json().toObject();
    if (auto wrong = BodyKinds::refused(recruitLeadWrongField(body)))
        return *wrong;
    const qsizetype at = indexOf(m_leads, recruitField(body, QStringLiteral("id")));
    if (at < 0)
        return recruitNotFound();
    for (const QString &key : recruitLeadKeys())
        if (body.contains(key))
            m_leads[at].insert(key, body.value(key));
    return TestService::envelope(QJsonValue::Null);
}

FakeRecruitApi::Reply FakeRecruitApi::deleteLead(const Request &request)
{
    const QString id = recruitField(request.json().toObject(), QStringLiteral("leadId"));
    const qsizetype at = indexOf(m_leads, id);
    if (at < 0)
        return recruitNotFound();
    m_leads.removeAt(at);
    // The follow-up notes go with their lead; otherwise they would stay in the saved state and
    // still be listed under an id that no longer exists.
    m_follows.removeIf([&id](const QJsonObject &f) { return recruitField(f, QStringLiteral("leadId")) == id; });
    return TestService::envelope(QJsonValue::Null);
}

// Checks in order the kind of the student's id, the lead and the student, and changes the lead
// only when all three pass. Status 2 then makes the lead count as enrolled in summaryOf.
FakeRecruitApi::Reply FakeRecruitApi::convertLead(const Request &request)
{
    const QJsonObject body = request.json().toObject();
    // Stored on the lead as sent, where the app sends the student's id as text.
    if (auto wrong = BodyKinds::refused(body, {{u"memberId", BodyKinds::text}}))
        return *wrong;
    const qsizetype at = indexOf(m_leads, recruitField(body, QStringLiteral("leadId")));
    if (at < 0)
        return recruitNotFound();
    const QString memberId = recruitField(body, QStringLiteral("memberId"));
    // The order matters: the pointer is null until setMembers is called, and it is tested before
    // it is used.
    if (memberId.isEmpty() || !m_members || !m_members->student(memberId))
        return TestService::failure(1, QStringLiteral("学员不存在"));
    m_leads[at].insert(u"status", 2);
    m_leads[at].insert(u"memberId", body.value(u"memberId"));
    return TestService::envelope(QJsonValue::Null);
}

// Gives the notes of one lead, newest first because followAdd prepends. The lead itself isn't
// looked up, so an unknown id gives an empty list instead of a refusal.
FakeRecruitApi::Reply FakeRecruitApi::followList(const Request &request) const
{
    const QString leadId = request.query.queryItemValue(QStringLiteral("leadId"));
    QJsonArray list;
    for (const QJsonObject &record : m_follows)
        if (recruitField(record, QStringLiteral("leadId")) == leadId)
            list.append(record);
    return TestService::envelope(list);
}

// Writes to two places: the note is kept as history, and its status and next date become the
// lead's current ones. The lead is looked up before the kinds are checked, so an unknown lead gets
// 404 even when the body is wrong as well.
FakeRecruitApi::Reply FakeRecruitApi::followAdd(const Request &request)
{
    const QJsonObject body = request.json().toObject();
    const QString leadId = recruitField(body, QStringLiteral("leadId"));
    const qsizetype at = indexOf(m_leads, leadId);
    if (at < 0)
        return recruitNotFound();
    using Kind = BodyKinds::Kind;
    if (auto wrong = BodyKinds::refused(
            body, {{u"content", Kind::text}, {u"status", Kind::integer}, {u"nextFollowDate", Kind::integer}}))
        return *wrong;
    const QJsonObject record{{QStringLiteral("id"), nextId(QStringLiteral("follow"))},
                             {QStringLiteral("leadId"), leadId},
                             {QStringLiteral("content"), body.value(u"content")},
                             {QStringLiteral("status"), body.value(u"status")},
                             {QStringLiteral("nextFollowDate"), body.value(u"nextFollowDate")},
                             {QStringLiteral("createDate"), recruitNow()}};
    m_follows.prepend(record);
    // What is sent replaces the lead's values even when it is absent: a body without
    // "nextFollowDate" takes the old date off the lead, because inserting an undefined value
    // removes the key.
    m_leads[at].insert(u"status", body.value(u"status"));
    m_leads[at].insert(u"nextFollowDate", body.value(u"nextFollowDate"));
    return TestService::envelope(record);
}

// The defaults fill only the gaps in what the caller gives, while id, activity and figures are set
// last and replace whatever the object held. So, unlike addActivity, an id in the object is not
// kept. Promoters added here go to the end, in the order of the calls.
QString FakeRecruitApi::addPromoter(const QString &activityId, QJsonObject promoter, const QJsonObject &stats)
{
    const QString id = nextId(QStringLiteral("promoter"));
    const QJsonObject defaults{{QStringLiteral("status"), 1}, {QStringLiteral("shareCode"), id},
                               {QStringLiteral("qrCodeUrl"), QString()}};
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        if (!promoter.contains(it.key()))
            promoter.insert(it.key(), it.value());
    promoter.insert(u"id", id);
    promoter.insert(u"activityId", activityId);
    promoter.insert(u"stats", stats);
    m_promoters.append(promoter);
    return id;
}

// Replaces any id in the object with a new one and stores no file; the entry's "mediaUrl" is
// whatever the caller gave.
QString FakeRecruitApi::addMedia(QJsonObject media)
{
    const QString id = nextId(QStringLiteral("media"));
    media.insert(u"id", id);
    m_media.append(media);
    return id;
}

// The activity must match exactly. A query without "activityId" therefore doesn't list every
// promoter, as the lead list does with every lead.
FakeRecruitApi::Reply FakeRecruitApi::listPromoters(const Request &request) const
{
    const QString activityId = request.query.queryItemValue(QStringLiteral("activityId"));
    QJsonArray list;
    for (const QJsonObject &promoter : m_promoters) {
        if (recruitField(promoter, QStringLiteral("activityId")) != activityId)
            continue;
        QJsonObject plain = promoter;
        plain.remove(u"stats");
        // The figures move out beside the promoter. One made through the service has none stored
        // and gets an empty object.
        list.append(QJsonObject{{QStringLiteral("promoter"), plain},
                                {QStringLiteral("stats"), promoter.value(u"stats").toObject()}});
    }
    return TestService::envelope(list);
}

// Creates or updates by the same rule as saveActivity. The activity is checked and stored only for
// a new promoter; in an update the "activityId" is ignored, so a promoter can't move to another
// activity.
FakeRecruitApi::Reply FakeRecruitApi::savePromoter(const Request &request)
{
    const QJsonObject body = request.json().toObject();
    const QString id = recruitField(body, QStringLiteral("id"));
    qsizetype at = indexOf(m_promoters, id);
    if (!id.isEmpty() && at < 0)
        return recruitNotFound();
    if (at < 0) {
        if (indexOf(m_activities, recruitField(body, QStringLiteral("activityId"))) < 0)
            return recruitNotFound();
        const QString newId = nextId(QStringLiteral("promoter"));
        // A new promoter goes to the front, ahead of the seeded ones, which is why index 0 is used
        // next. Its code image stays empty until the "qrcode" path is called.
        m_promoters.prepend({{QStringLiteral("id"), newId},
                             {QStringLiteral("activityId"), body.value(u"activityId")},
                             {QStringLiteral("status"), 1},
                             {QStringLiteral("shareCode"), newId},
                             {QStringLiteral("qrCodeUrl"), QString()}});
        at = 0;
    }
    QJsonObject &promoter = m_promoters[at];
    // The request uses shorter names than the record: "name" is stored as "promoterName", and so
    // on. A field left out of the body is removed from the record.
    promoter.insert(u"promoterName", body.value(u"name"));
    promoter.insert(u"promoterPhone", body.value(u"phone"));
    promoter.insert(u"promoterRemark", body.value(u"remark"));
    QJsonObject reply = promoter;
    reply.remove(u"stats");
    return TestService::envelope(reply);
}

// With the flag set, stores the status as sent; without it, gives the promoter the address of a
// code image. That address is derived from the promoter's id, so asking again gives the same one.
FakeRecruitApi::Reply FakeRecruitApi::promoterChange(const Request &request, bool status)
{
    const QJsonObject body = request.json().toObject();
    const qsizetype at = indexOf(m_promoters, recruitField(body, QStringLiteral("promoterId")));
    if (at < 0)
        return recruitNotFound();
    QJsonObject &promoter = m_promoters[at];
    if (status)
        promoter.insert(u"status", body.value(u"status"));
    else
        promoter.insert(u"qrCodeUrl", fileUrl(recruitField(promoter, QStringLiteral("id"))));
    QJsonObject reply = promoter;
    reply.remove(u"stats");
    return TestService::envelope(reply);
}

// Stores the bytes and returns their address, but links them to no activity: the client must send
// the address back as "coverUrl" in a save. Only the presence of the "file" field is tested, so an
// empty file is accepted.
FakeRecruitApi::Reply FakeRecruitApi::uploadCover(const Request &request)
{
    const QHash<QString, QByteArray> fields = FakeNoteApi::formFields(request);
    if (!fields.contains(QStringLiteral("file")))
        return TestService::failure(400, QStringLiteral("请重新选择"));
    // The "recruit" prefix marks the ids of uploaded files, for covers and media alike.
    const QString id = nextId(QStringLiteral("recruit"));
    m_files.insert(id, fields.value(QStringLiteral("file")));
    return TestService::envelope(QJsonObject{{QStringLiteral("coverUrl"), fileUrl(id)},
                                             {QStringLiteral("previewUrl"), fileUrl(id)}});
}

// Stores the bytes and a media entry under the same id. A "mediaType" that is missing or not a
// number counts as 0.
FakeRecruitApi::Reply FakeRecruitApi::uploadMedia(const Request &request)
{
    const QHash<QString, QByteArray> fields = FakeNoteApi::formFields(request);
    if (!fields.contains(QStringLiteral("file")))
        return TestService::failure(400, QStringLiteral("请重新选择"));
    const int mediaType = fields.value(QStringLiteral("mediaType")).toInt();
    const QString id = nextId(QStringLiteral("recruit"));
    m_files.insert(id, fields.value(QStringLiteral("file")));
    // The duration isn't measured: type 1 gets 15 seconds and every other type 0. Each accepted
    // upload takes one scripted audit status, so with 1 and 2 scripted, three uploads answer 1, 2
    // and 0. An upload refused above uses none up.
    const QJsonObject media{{QStringLiteral("id"), id},
                            {QStringLiteral("mediaType"), mediaType},
                            {QStringLiteral("mediaUrl"), fileUrl(id)},
                            {QStringLiteral("durationSeconds"), mediaType == 1 ? 15 : 0},
                            {QStringLiteral("auditStatus"), m_auditStatuses.isEmpty() ? 0 : m_auditStatuses.takeFirst()},
                            {QStringLiteral("coverUrl"), QString()}};
    m_media.append(media);
    return TestService::envelope(media);
}

// Answers 200 for every id, even an empty one: an id without stored bytes gets the drawn picture,
// so the codes and demo covers need no files.
FakeRecruitApi::Reply FakeRecruitApi::file(const Request &request) const
{
    const QString id = request.query.queryItemValue(QStringLiteral("id"));
    const auto stored = m_files.constFind(id);
    return TestService::raw(200, stored != m_files.cend() ? *stored : recruitMadePicture(id), "image/png");
}

// Adds to what is already there, except for the profile, which it replaces. The activities come
// first because the leads and promoters need their ids. The share and picture ids are fixed texts,
// so they take no number from the counter.
void FakeRecruitApi::addDemo()
{
    const qint64 day = 24LL * 3600 * 1000;
    const qint64 now = recruitNow();
    // The figures leave out the lead counts on purpose of summaryOf, which then counts the leads
    // added below.
    const QString piano = addActivity(
        {{QStringLiteral("title"), QStringLiteral("暑期钢琴启蒙体验课")},
         {QStringLiteral("category"), QStringLiteral("音乐")},
         {QStringLiteral("targetAudience"), QStringLiteral("4-6岁、7-9岁")},
         {QStringLiteral("intro"), QStringLiteral("一对一体验，了解孩子的节奏感与兴趣。")},
         {QStringLiteral("priceType"), 1}, {QStringLiteral("activityPrice"), 99},
         {QStringLiteral("originalPrice"), 199}, {QStringLiteral("classMode"), 0},
         {QStringLiteral("address"), QStringLiteral("海淀区学院路 18 号")},
         {QStringLiteral("quota"), 20}, {QStringLiteral("signupDeadline"), now + 20 * day},
         {QStringLiteral("coverTemplate"), QStringLiteral("music")}, {QStringLiteral("status"), 1},
         {QStringLiteral("share"), QJsonObject{{QStringLiteral("id"), QStringLiteral("share-demo-1")},
                                               {QStringLiteral("qrCodeUrl"), fileUrl(QStringLiteral("share-demo-1"))}}}},
        {{QStringLiteral("visitCount"), 326}, {QStringLiteral("visitorCount"), 188},
         {QStringLiteral("leadRate"), 12.5}});
    const QString art = addActivity(
        {{QStringLiteral("title"), QStringLiteral("少儿创意美术周末班")},
         {QStringLiteral("category"), QStringLiteral("美术")},
         {QStringLiteral("priceType"), 2}, {QStringLiteral("coverTemplate"), QStringLiteral("art")},
         {QStringLiteral("status"), 1},
         {QStringLiteral("share"), QJsonObject{{QStringLiteral("id"), QStringLiteral("share-demo-3")},
                                               {QStringLiteral("qrCodeUrl"), fileUrl(QStringLiteral("share-demo-3"))}}}});
    addActivity({{QStringLiteral("title"), QStringLiteral("英语口语试听")},
                 {QStringLiteral("coverTemplate"), QStringLiteral("language")},
                 {QStringLiteral("status"), 0}});
    // Published before it ended: it keeps the code it was given then.
    addActivity({{QStringLiteral("title"), QStringLiteral("春季舞蹈集训")},
                 {QStringLiteral("coverTemplate"), QStringLiteral("dance")},
                 {QStringLiteral("status"), 2},
                 {QStringLiteral("share"), QJsonObject{{QStringLiteral("id"), QStringLiteral("share-demo-2")},
                                                       {QStringLiteral("qrCodeUrl"), fileUrl(QStringLiteral("share-demo-2"))}}}});
    // The status values are mixed so that filtering and the enrolled count have something to show.
    // The second activity has two leads and none with status 2, so it shows 2 leads and 0
    // enrolled.
    const struct {
        const char *name;
        const char *phone;
        int status;
        QString activityId;
    } leads[] = {{"王小雨", "13800001111", 0, piano}, {"李想", "13800002222", 4, piano},
                 {"陈一鸣", "13800003333", 4, art}, {"赵可", "13800004444", 2, piano},
                 {"周乐乐", "13800005555", 5, art}};
    // Each lead is prepended, so the last row of the table comes first in the list. The names need
    // decoding from UTF-8, while the digits of the phone numbers are plain ASCII.
    for (const auto &lead : leads)
        addLead({{QStringLiteral("name"), QString::fromUtf8(lead.name)},
                 {QStringLiteral("phone"), QLatin1String(lead.phone)},
                 {QStringLiteral("status"), lead.status},
                 {QStringLiteral("activityId"), lead.activityId},
                 {QStringLiteral("source"), 1}});
    // These figures are stored and shown as given, not computed. The rates are percentages that
    // fit the counts: 6 leads of 35 visitors is 17.14, and 2 enrolled of 6 leads is about 33.3.
    addPromoter(piano, {{QStringLiteral("promoterName"), QStringLiteral("小李")},
                        {QStringLiteral("promoterPhone"), QStringLiteral("13900001111")},
                        {QStringLiteral("promoterRemark"), QStringLiteral("负责人民公园周末推广")},
                        {QStringLiteral("qrCodeUrl"), fileUrl(QStringLiteral("promoter-demo-1"))}},
                {{QStringLiteral("scanCount"), 42}, {QStringLiteral("shareVisitCount"), 18},
                 {QStringLiteral("visitorCount"), 35}, {QStringLiteral("leadCount"), 6},
                 {QStringLiteral("validLeadCount"), 5}, {QStringLiteral("enrolledCount"), 2},
                 {QStringLiteral("lostCount"), 1}, {QStringLiteral("leadRate"), 17.14},
                 {QStringLiteral("enrollmentRate"), 33.3}});
    // The given status 0 stands against the default of 1; the share code and the empty code image
    // come from the defaults.
    addPromoter(piano, {{QStringLiteral("promoterName"), QStringLiteral("公园地推1组")}, {QStringLiteral("status"), 0}});
    m_profile = {{QStringLiteral("displayName"), QStringLiteral("林老师钢琴工作室")},
                 {QStringLiteral("specialty"), QStringLiteral("钢琴启蒙、考级辅导")},
                 {QStringLiteral("teachingYears"), 8},
                 {QStringLiteral("region"), QStringLiteral("北京·海淀")},
                 {QStringLiteral("intro"), QStringLiteral("十年钢琴教学经验，擅长启蒙与考级。")},
                 {QStringLiteral("phone"), QStringLiteral("13800000000")},
                 {QStringLiteral("showPhone"), 1}, {QStringLiteral("showWechat"), 0},
                 {QStringLiteral("mediaConsent"), 0}};
}

// The lists keep their order, which is what clients see as newest first. The counter is saved
// along with them so that ids go on from where they stopped. The member store and the scripted
// audit statuses are not part of the state.
QJsonObject FakeRecruitApi::state() const
{
    const auto array = [](const QList<QJsonObject> &list) {
        QJsonArray out;
        for (const QJsonObject &item : list)
            out.append(item);
        return out;
    };
    return {{QStringLiteral("activities"), array(m_activities)},
            {QStringLiteral("leads"), array(m_leads)},
            {QStringLiteral("follows"), array(m_follows)},
            {QStringLiteral("promoters"), array(m_promoters)},
            {QStringLiteral("profile"), m_profile},
            {QStringLiteral("media"), array(m_media)},
            {QStringLiteral("nextId"), m_nextId}};
}

// Replaces everything that state saves; a list missing from the object becomes empty, and a
// missing counter starts at 1.
void FakeRecruitApi::restore(const QJsonObject &state)
{
    const auto list = [&state](const char *key) {
        QList<QJsonObject> out;
        for (const QJsonValue &item : state.value(QLatin1String(key)).toArray())
            out.append(item.toObject());
        return out;
    };
    m_activities = list("activities");
    m_leads = list("leads");
    m_follows = list("follows");
    m_promoters = list("promoters");
    m_profile = state.value(u"profile").toObject();
    m_media = list("media");
    m_nextId = state.value(u"nextId").toInt(1);
    // Drops the old uploads, so files must be put back with setFile after this call, not before
    // it. Until then their addresses serve drawn pictures.
    m_files.clear();
}
