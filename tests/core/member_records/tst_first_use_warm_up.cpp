// What a first use would build on the window's thread is built ahead on a thread of its own.
#include "test_registry.h"
#include "core/bean/member/pinyin_initial.h"
#include "core/util/first_use_warm_up.h"

#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;

class TestFirstUseWarmUp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Nothing here has asked for a letter: the warm-up alone makes the transliterator, which
    // then gives the same letters on this thread and on another at once.
    void theWarmUpMakesTheTransliteratorBeforeAnyUse()
    {
        QVERIFY(!PinyinInitial::isPrepared());
        FirstUseWarmUp::start(u"zh"_s);
        FirstUseWarmUp::start(u"zh"_s);
        QTRY_VERIFY_WITH_TIMEOUT(FirstUseWarmUp::isDone(), 30000);
        QVERIFY(PinyinInitial::isPrepared());

        QString elsewhere;
        std::unique_ptr<QThread> other(QThread::create([&elsewhere] {
            for (int i = 0; i < 200; ++i)
                elsewhere = PinyinInitial::of(u"覃海洋"_s) + PinyinInitial::of(u"李雷"_s);
        }));
        other->start();
        for (int i = 0; i < 200; ++i)
            QCOMPARE(PinyinInitial::of(u"张三"_s), u"Z"_s);
        other->wait();
        QCOMPARE(elsewhere, u"QL"_s);
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestFirstUseWarmUp)
#include "tst_first_use_warm_up.moc"
