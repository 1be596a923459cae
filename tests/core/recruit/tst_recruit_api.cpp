// The recruiting calls end to end against the test service's recruiting side: what each call
// sends, how replies are read, and the two uploads with their failures.
#include "test_registry.h"
#include "core/bean/recruit/recruit_read.h"
#include "core/http/request_client.h"
#include "core/service/recruit_api_service.h"
#include "core/util/worker_thread.h"
#include "fake_member_api.h"
#include "fake_note_api.h"
#include "fake_recruit_api.h"
#include "session_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using TestEnv::await;

namespace {
QJsonObject apiParsed(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}
} // namespace

// Each slot runs between init() and cleanup(), so it starts on a fresh service, fresh fakes and a
// signed-in session; only api and the files in folder outlast it. A slot makes its calls through
// await(), then checks both sides: the request the service recorded and the record the client made
// of the reply. Where the fakes would not give the wanted answer, the slot scripts one for that
// path.
class TestRecruitApi : public QObject {
    Q_OBJECT

    std::unique_ptr<SessionFixture> f;
    std::unique_ptr<FakeMemberApi> members;
    std::unique_ptr<FakeRecruitApi> recruit;
    QTemporaryDir folder;
    RecruitApiService &api = RecruitApiService::instance();

    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        // A QVERIFY here could only return from this helper, and without a path, so a failed write
        // ends the run instead.
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write the test file");
        return path;
    }
    // The path must have been requested already, as constLast() needs a non-empty list. The copy
    // returned stays valid after further requests.
    TestService::Request last(const QString &path) const { return f->service->requestsTo(path).constLast(); }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<SessionFixture>();
        members = std::make_unique<FakeMemberApi>(*f->service, *f->api);
        recruit = std::make_unique<FakeRecruitApi>(*f->service, *f->api);
        // Converting a lead looks up its student in the member fake, so the two have to be joined
        // before a slot converts one.
        recruit->setMembers(members.get());
        qputenv("KESTROVA_API_BASE", f->service->baseUrl().toUtf8());
        f->setToken(f->api->addSession(QStringLiteral("书房电脑"), QStringLiteral("linux"), 0));
    }
    void cleanup()
    {
        // The reverse of init(): recruit points to members, and both refer to what f owns, so f
        // goes last.
        recruit.reset();
        members.reset();
        f.reset();
    }

    void activitiesRoundTripThroughTheService()
    {
        // The spaces around the title are there to be trimmed: it comes back from the list below
        // without them.
        RecruitActivity fresh;
        fresh.title = QStringLiteral(" 钢琴体验课 ");
        fresh.quota = 12;
        const RecruitActivity saved = await(api.saveActivity(fresh));
        QVERIFY(!saved.id.isEmpty());
        QCOMPARE(saved.status, 0);
        // An activity not saved before has no id, and the key is left out rather than sent empty.
        QVERIFY(!f->service->lastBody(QStringLiteral("recruit/activity/save")).contains(u"id"));
        QCOMPARE(last(QStringLiteral("recruit/activity/save")).method, QStringLiteral("POST"));

        const RecruitActivitySummary published = await(api.publishActivity(saved.id));
        QCOMPARE(f->service->lastBody(QStringLiteral("recruit/activity/publish")),
                 QJsonObject({{QStringLiteral("activityId"), saved.id}}));
        QCOMPARE(published.activity.status, 1);
        QVERIFY(published.share && !published.share->qrCodeUrl.isEmpty());

        const RecruitActivity ended = await(api.changeActivityStatus(saved.id, 2));
        QCOMPARE(f->service->lastBody(QStringLiteral("recruit/activity/status")),
                 QJsonObject({{QStringLiteral("activityId"), saved.id}, {QStringLiteral("status"), 2}}));
        QCOMPARE(ended.status, 2);

        // Read back what the server stores.
        const QList<RecruitActivitySummary> listed = await(api.loadActivities());
        QCOMPARE(last(RecruitApiService::activityListPath).method, QStringLiteral("GET"));
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().activity.title, QStringLiteral("钢琴体验课"));
        QCOMPARE(listed.first().activity.quota, 12);
        QCOMPARE(listed.first().activity.status, 2);
    }

    void leadCallsSendWhatTheyShould()
    {
        const QString activityId = recruit->addActivity({{QStringLiteral("status"), 1}});
        // Two leads will exist: this one with status 2 and no activity, and the one added below
        // under activityId. Each filter therefore has one lead to find and one to leave out.
        recruit->addLead({{QStringLiteral("name"), QStringLiteral("别的")}, {QStringLiteral("status"), 2}});
        RecruitLead lead;
        lead.activityId = activityId;
        lead.name = QStringLiteral(" 王小雨 ");
        const RecruitLead added = await(api.addLead(lead));
        QCOMPARE(f->service->lastBody(QStringLiteral("recruit/lead/add")).value(u"name"), QStringLiteral("王小雨"));
        QVERIFY(!added.id.isEmpty());

        // No activity: no "activityId" in the query, the leads of every activity.
        QCOMPARE(await(api.loadLeads()).size(), 2);
        QVERIFY(last(RecruitApiService::leadListPath).query.isEmpty());
        QCOMPARE(await(api.loadLeads(activityId)).size(), 1);
        QCOMPARE(last(RecruitApiService::leadListPath).query.toString(), QStringLiteral("activityId=") + activityId);
        // An empty activity id is not sent, so the query holds the status alone. The added lead
        // has another status, which leaves the seeded one.
        QCOMPARE(await(api.loadLeads({}, 2)).size(), 1);
        QCOMPARE(last(RecruitApiService::leadListPath).query.toString(), QStringLiteral("status=2"));

        RecruitLead changed = added;
        changed.remark = QStringLiteral("想学爵士");
        await(api.updateLead(changed));
        QCOMPARE(f->service->lastBody(QStringLiteral("recruit/lead/update")).value(u"id"), added.id);
        QCOMPARE(recruit->lead(added.id).value(u"remark"), QStringLiteral("想学爵士"));

        // The content is trimmed before sending, and a missing date goes out as an explicit null
        // instead of being left out.
        const RecruitLeadFollowRecord record = await(api.addLeadFollowRecord(added.id, QStringLiteral("  电话沟通 "), 4, std::nullopt));
        QCOMPARE(f->service->lastBody(QStringLiteral("recruit/lead/follow/add")),
                 QJsonObject({{QStringLiteral("leadId"), added.id}, {QStringLiteral("content"), QStringLiteral("电话沟通")},
                              {QStringLiteral("status"), 4}, {QStringLiteral("nextFollowDate"), QJsonValue::Null}}));
        QCOMPARE(record.content, QStringLiteral("电话沟通"));
        QCOMPARE(await(api.loadLeadFollowRecords(added.id)).size(), 1);
        QCOMPARE(last(QStringLiteral("recruit/lead/follow/list")).query.queryItemValue(QStringLiteral("leadId")), added.id);

        // A convert must name a student of the account.
        QCOMPARE(raisedBy(api.convertLead(added.id, QStringLiteral("m-9")))->msg().value_or(QString()), QStringLiteral("学员不存在"));
        members->addStudent({.id = QStringLiteral("m-9"), .name = QStringLiteral("小林")});
        await(api.convertLead(added.id, QStringLiteral("m-9")));
        QCOMPARE(f->service->lastBody(QStringLiteral("recruit/lead/convert")),
                 QJsonObject({{QStringLiteral("leadId"), added.id}, {QStringLiteral("memberId"), QStringLiteral("m-9")}}));
        await(api.deleteLead(added.id));
        QCOMPARE(f->service->lastBody(QStringLiteral("recruit/lead/delete")),
                 QJsonObject({{QStringLiteral("leadId"), added.id}}));
        QCOMPARE(await(api.loadLeads()).size(), 1);
    }

    void promoterAndProfileCalls()
    {
        const QString activityId = recruit->addActivity({{QStringLiteral("status"), 1}});
        // Without the last argument, the id, a save creates a promoter. The null remark is
        // expected as an empty string, which is what a null QString becomes in JSON. The request
        // calls the name "name", while the record reads it back as promoterName.
        const RecruitPromoter made = await(api.savePromoter(activityId, QStringLiteral(" 张三 "), QStringLiteral("138"), QString()));
        QCOMPARE(f->service->lastBody(QStringLiteral("recruit/promoter/save")),
                 QJsonObject({{QStringLiteral("activityId"), activityId}, {QStringLiteral("name"), QStringLiteral("张三")},
                              {QStringLiteral("phone"), QStringLiteral("138")}, {QStringLiteral("remark"), QString()}}));
        QCOMPARE(made.promoterName, QStringLiteral("张三"));
        // With the id given, the same path changes the promoter: the list below still holds one
        // entry, under the new name.
        await(api.savePromoter(activityId, QStringLiteral("张三丰"), QString(), QString(), made.id));
        QCOMPARE(f->service->lastBody(QStringLiteral("recruit/promoter/save")).value(u"id"), made.id);
        QVERIFY(!await(api.generatePromoterQrCode(made.id)).qrCodeUrl.isEmpty());
        QCOMPARE(await(api.changePromoterStatus(made.id, 0)).status, 0);
        QCOMPARE(f->service->lastBody(QStringLiteral("recruit/promoter/status")),
                 QJsonObject({{QStringLiteral("promoterId"), made.id}, {QStringLiteral("status"), 0}}));
        const QList<RecruitPromoterSummary> promoters = await(api.loadPromoters(activityId));
        QCOMPARE(promoters.size(), 1);
        QCOMPARE(promoters.first().promoter.promoterName, QStringLiteral("张三丰"));

        RecruitTeacherProfile profile;
        profile.displayName = QStringLiteral("林老师");
        profile.showPhone = true;
        await(api.saveProfile(profile));
        // The flag travels as the number 1, not as true; the reader takes 1 for yes but not true,
        // so a boolean would come back as off.
        QCOMPARE(f->service->lastBody(QStringLiteral("recruit/profile/save")).value(u"showPhone"), 1);
        const RecruitTeacherProfile stored = await(api.loadProfile());
        QCOMPARE(stored.displayName, QStringLiteral("林老师"));
        QVERIFY(stored.showPhone);
    }

    void listRepliesKeepOnlyObjects()
    {
        // Of the five entries, the number, the null and the text are passed over, and the two
        // objects keep their order.
        f->service->script(RecruitApiService::leadListPath,
                           TestService::envelope(QJsonArray{1, QJsonValue::Null, QJsonObject{{QStringLiteral("id"), QStringLiteral("a")}},
                                                            QStringLiteral("x"), QJsonObject{{QStringLiteral("id"), QStringLiteral("b")}}}));
        const QList<RecruitLead> leads = await(api.loadLeads());
        QCOMPARE(leads.size(), 2);
        QCOMPARE(leads[0].id, QStringLiteral("a"));
        QCOMPARE(leads[1].id, QStringLiteral("b"));
        // No data is no list; a list or record reply that cannot be read fails the call.
        f->service->script(RecruitApiService::activityListPath, TestService::envelope(QJsonValue::Null));
        QVERIFY_THROWS_EXCEPTION(ApiException, await(api.loadActivities()));
        f->service->script(RecruitApiService::activityListPath, TestService::envelope(QStringLiteral("[]")));
        QVERIFY_THROWS_EXCEPTION(ApiException, await(api.loadActivities()));
        f->service->script(RecruitApiService::activityListPath, TestService::envelope(QJsonArray()));
        QVERIFY(await(api.loadActivities()).isEmpty());
        // A record reply has to be an object. A null, a text or a boolean raises RecruitReadError,
        // and no empty profile is made up from it.
        for (const QJsonValue &unreadable : {QJsonValue(QJsonValue::Null), QJsonValue(QStringLiteral("ok")), QJsonValue(false)}) {
            f->service->script(QStringLiteral("recruit/profile"), TestService::envelope(unreadable));
            QVERIFY_THROWS_EXCEPTION(RecruitRead::RecruitReadError, await(api.loadProfile()));
        }
    }

    // The leads of a big practice are parsed, and read into records, off the window's thread.
    void aBigLeadListIsReadOffTheWindowThread()
    {
        // The remark is nine characters of three UTF-8 bytes each, six times over: 162 bytes, so
        // 4000 records come to at least 648,000 bytes.
        QJsonArray list;
        for (int i = 0; i < 4000; ++i)
            list.append(QJsonObject{{QStringLiteral("id"), QString::number(i)},
                                    {QStringLiteral("remark"), QStringLiteral("想学钢琴，周末有空").repeated(6)}});
        const TestService::Reply reply = TestService::envelope(list);
        // If the threshold were raised above this body, the checks below would fail for the wrong
        // reason; this one names the cause.
        QVERIFY(reply.body.size() >= RequestClient::offThreadBodyBytes);
        f->service->script(RecruitApiService::leadListPath, reply);
        QList<bool> readOnWindowThread;
        WorkerThread::setReadListenerForTesting([&readOnWindowThread](const QString &what, bool onWindowThread) {
            if (what == u"recruit list")
                readOnWindowThread << onWindowThread;
        });
        // A failed QCOMPARE returns from the slot, and the listener would then keep a reference to
        // a dead local; the guard removes it on that way out too. Declared after the list, it also
        // runs before the list is destroyed.
        const auto unlisten = qScopeGuard([] { WorkerThread::setReadListenerForTesting({}); });
        const int jobsBefore = WorkerThread::startedCountForTesting();
        const QList<RecruitLead> leads = await(api.loadLeads());
        QCOMPARE(leads.size(), 4000);
        QCOMPARE(leads.last().id, QStringLiteral("3999"));
        QCOMPARE(readOnWindowThread, QList<bool>{false});
        // The answer's text is parsed by a job, its records read by another.
        QCOMPARE(WorkerThread::startedCountForTesting() - jobsBefore, 2);
    }

    void failuresReachTheCaller()
    {
        f->service->script(RecruitApiService::activityListPath, TestService::failure(500, QStringLiteral("服务繁忙")));
        const auto raised = raisedBy(api.loadActivities());
        QVERIFY(raised);
        QCOMPARE(raised->msg(), QStringLiteral("服务繁忙"));
        // A time no date can hold fails the reply, like a failed request.
        f->service->script(RecruitApiService::leadListPath,
                           TestService::envelope(QJsonArray{apiParsed(R"({"nextFollowDate":9000000000000000})")}));
        // One unreadable time fails the whole list: the record is not skipped, as an entry that is
        // no object would be.
        QVERIFY_THROWS_EXCEPTION(RecruitRead::RecruitReadError, await(api.loadLeads()));
    }

    void uploadsSendTheFileWithTheTokenAlone()
    {
        const QString cover = writeFile(QStringLiteral("封面.jpg"), "jpeg-bytes");
        const QJsonObject stored = await(api.uploadCover(cover));
        const TestService::Request request = last(RecruitApiService::coverUploadPath);
        QCOMPARE(request.header(QStringLiteral("token")), f->token());
        QVERIFY(!request.hasHeader(QStringLiteral("deviceId")));
        // The name stands in the header as plain UTF-8 bytes between quotes, its characters
        // neither escaped nor encoded further.
        const QByteArray disposition = "name=\"file\"; filename=\"" + QStringLiteral("封面.jpg").toUtf8() + "\"";
        QVERIFY(request.body.contains(disposition));
        QVERIFY(request.body.contains("Content-Type: application/octet-stream"));
        // The stored file is served at the address the reply names.
        const QString coverUrl = stored.value(u"coverUrl").toString();
        QVERIFY(coverUrl.startsWith(f->service->baseUrl()));
        // The id in the returned address is the key under which the fake keeps the file, so the
        // bytes can be compared with those written.
        QCOMPARE(recruit->files().value(QUrlQuery(QUrl(coverUrl)).queryItemValue(QStringLiteral("id"))),
                 QByteArray("jpeg-bytes"));

        // The type is an argument of its own and travels as a form field beside the file, as the
        // text 1.
        const RecruitTeacherMedia media = await(api.uploadMedia(1, writeFile(QStringLiteral("clip.mp4"), "video")));
        QCOMPARE(FakeNoteApi::formFields(last(RecruitApiService::mediaUploadPath)).value(QStringLiteral("mediaType")),
                 QByteArray("1"));
        QCOMPARE(media.mediaType, 1);
        QCOMPARE(media.auditStatus, 0);
        QCOMPARE(await(api.loadMedia()).size(), 1);
        await(api.deleteMedia(media.id));
        QCOMPARE(f->service->lastBody(QStringLiteral("recruit/media/delete")),
                 QJsonObject({{QStringLiteral("mediaId"), media.id}}));
        QVERIFY(await(api.loadMedia()).isEmpty());

        // Signed out: no token header at all.
        f->setToken({});
        // The empty object counts as data, so this upload succeeds; a code 0 with no data at all
        // fails, as the first row of uploadFailures shows.
        f->service->script(RecruitApiService::coverUploadPath, TestService::envelope(QJsonObject{}));
        await(api.uploadCover(cover));
        QVERIFY(!last(RecruitApiService::coverUploadPath).hasHeader(QStringLiteral("token")));
    }

    // The first two columns are the server's raw answer, the last two what the exception must
    // carry. A code in the reply is kept under 200 and 413 alike; only without one does the status
    // or -1 take its place.
    void uploadFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("code");
        QTest::addColumn<QString>("msg");
        const QString gateway = QStringLiteral("文件过大或网关限制，请压缩后重试");
        // Code 0 alone is no success: an upload has to return data. The exception keeps the 0, so
        // a caller cannot tell a failure by a nonzero code.
        QTest::newRow("code 0 without data")
            << 200 << QByteArray(R"({"code":0,"msg":"没有数据"})") << qint64(0) << "没有数据";
        // The reply claims to be JSON but does not parse, so no code can be read: -1 and a general
        // message stand in.
        QTest::newRow("html") << 200 << QByteArray("<html>busy</html>") << qint64(-1) << "上传失败，请稍后重试";
        // With no code in the body the HTTP status becomes the code, and the message speaks of the
        // size limit instead of the body's error text.
        QTest::newRow("413 without code") << 413 << QByteArray(R"({"error":"too big"})") << qint64(413) << gateway;
        // Unlike a note's media, a 413 that carries a code of its own keeps it.
        QTest::newRow("413 with a code") << 413 << QByteArray(R"({"code":7,"msg":"超过 20MB"})") << qint64(7) << "超过 20MB";
        QTest::newRow("other code") << 200 << QByteArray(R"({"code":9,"msg":"格式不支持"})") << qint64(9) << "格式不支持";
    }
    void uploadFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(qint64, code);
        QFETCH(QString, msg);
        f->service->script(RecruitApiService::coverUploadPath, TestService::raw(status, body, "application/json"));
        const auto raised = raisedBy(api.uploadCover(writeFile(QStringLiteral("c.png"), "png")));
        QVERIFY(raised);
        QCOMPARE(raised->code(), code);
        QCOMPARE(raised->msg(), msg);
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestRecruitApi)
#include "tst_recruit_api.moc"
