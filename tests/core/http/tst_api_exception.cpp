// The error model's mapping of what went wrong without a reply, and of thrown objects.
#include "test_registry.h"
#include "core/http/api_exception.h"
#include "core/http/request_authentication_exception.h"

#include <QTest>
#include <stdexcept>

namespace {
const QString unreachable = QStringLiteral("当前网络无法连接服务器，请检查网络后重试");
const QString networkError = QStringLiteral("网络异常，请重试");

// A cause wrapped `depth` times in errors that only carry it as their message.
std::shared_ptr<const TransportError> wrapped(TransportError::Kind kind, int depth)
{
    // The cause stays at the bottom of the chain. Depth 0 returns it bare, and depth 3 puts three
    // errors of kind `other` above it, each holding the next one in its message.
    auto error = std::make_shared<const TransportError>(TransportError{kind, QStringLiteral("cause"), nullptr});
    for (int i = 0; i < depth; ++i)
        error = std::make_shared<const TransportError>(
            TransportError{TransportError::Kind::other, QStringLiteral("wrapper"), error});
    return error;
}
} // namespace

class TestApiException : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void transportFailures_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("depth");
        QTest::addColumn<QString>("msg");
        QTest::newRow("socket") << int(TransportError::Kind::socket) << 0 << unreachable;
        QTest::newRow("TLS") << int(TransportError::Kind::tls) << 0 << unreachable;
        // This row and the next mark the limit of the search: a socket error under three wrappers
        // is still found, while under four it is missed and the general network text is used.
        QTest::newRow("socket three levels down") << int(TransportError::Kind::socket) << 3 << unreachable;
        QTest::newRow("socket four levels down") << int(TransportError::Kind::socket) << 4 << networkError;
        QTest::newRow("something else") << int(TransportError::Kind::other) << 1 << networkError;
    }
    void transportFailures()
    {
        QFETCH(int, kind);
        QFETCH(int, depth);
        QFETCH(QString, msg);
        HttpFailure failure;
        // The outermost error is copied out of the temporary pointer. The errors below it stay
        // alive because the copy shares ownership of the next one.
        failure.cause = *wrapped(TransportError::Kind(kind), depth);
        const auto mapped = ApiException::fromHttpFailure(failure);
        QCOMPARE(mapped->code(), -1);
        QCOMPARE(mapped->msg(), msg);
        // The type must agree with the text: the unreachable-server message comes as a
        // BadRequestException, the general one does not.
        QCOMPARE(dynamic_cast<const BadRequestException *>(mapped.get()) != nullptr, msg == unreachable);
    }

    // An error that is its own message would keep an unbounded search going forever. The search
    // ends and hands back that same error.
    void selfReferenceStopsTheSearch()
    {
        auto loop = std::make_shared<TransportError>(TransportError{TransportError::Kind::other, {}, nullptr});
        loop->message = loop;
        QCOMPARE(ApiException::unwrapTransportError(loop.get()), loop.get());
        loop->message.reset(); // break the cycle
    }

    void fromThrownObjects()
    {
        // An ApiException keeps its dynamic type on the way through from(); a copy cut down to the
        // base class would fail the cast below.
        const auto same = ApiException::from(std::make_exception_ptr(
            UnauthorisedException(401, QStringLiteral("没有权限"))));
        QVERIFY(dynamic_cast<const UnauthorisedException *>(same.get()));
        QCOMPARE(same->code(), 401);
        QVERIFY(same->isAuthenticationFailure());

        const RequestAuthenticationException rejected(ApiException(10021, QStringLiteral("x")),
                                                      QStringLiteral("tok"));
        // The refused token has to survive as well, since it is held by the derived class and not
        // by ApiException.
        const auto kept = ApiException::from(std::make_exception_ptr(rejected));
        QCOMPARE(dynamic_cast<const RequestAuthenticationException &>(*kept).failedToken(),
                 QStringLiteral("tok"));

        // An exception from outside the error model gets code -1 and a fixed text; its own "boom"
        // is not shown.
        const auto unknown = ApiException::from(std::make_exception_ptr(std::runtime_error("boom")));
        QCOMPARE(unknown->code(), -1);
        QCOMPARE(unknown->msg(), QStringLiteral("未知错误"));

        HttpFailure cancelledByUs;
        cancelledByUs.kind = HttpFailure::Kind::cancelled;
        // An exception carried by the failure takes precedence: its message comes out unchanged
        // instead of one worked out from the failure's kind.
        cancelledByUs.carried = std::make_shared<ApiException>(-1, QStringLiteral("登录状态已发生变化，本次请求已取消"));
        QCOMPARE(ApiException::from(std::make_exception_ptr(cancelledByUs))->msg(),
                 QStringLiteral("登录状态已发生变化，本次请求已取消"));
    }

    void authenticationFailureCodes()
    {
        // 403 means signed in but not allowed, so it does not count, and neither does a missing
        // code. The first pair spells out its type because the braced pairs after it cannot supply
        // an element type for the list.
        for (const auto &[code, expected] : {std::pair{std::optional<qint64>(10020), true},
                                             {10021, true}, {401, true}, {403, false},
                                             {std::nullopt, false}})
            QCOMPARE(ApiException(code, QString()).isAuthenticationFailure(), expected);
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestApiException)
#include "tst_api_exception.moc"
