#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// A student's WeChat binding on the server: invitation codes and links, and undoing the
// binding. Every call raises the ApiException of a failed request. What the calls give binds
// a student, so it is never written to a log.
class MemberInviteApi {
public:
    static inline const QString codePath = QStringLiteral("invite/generate");
    static inline const QString urlLinkPath = QStringLiteral("invite/generateUrlLink");
    static inline const QString unbindPath = QStringLiteral("member/unbindWechat");

    // The reply's text (a code, or a URL carrying one); empty when the data is no text.
    static QCoro::Task<QString> generateCode(QString memberId);
    // The link text; empty when the data is no text.
    static QCoro::Task<QString> generateUrlLink(QString memberId);
    static QCoro::Task<void> unbindWechat(QString memberId);
};
