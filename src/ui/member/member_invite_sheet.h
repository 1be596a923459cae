#pragma once

#include <QCoro/QCoroTask>
#include <optional>

class QWidget;

// The two ways to invite a student: copy a WeChat link, or copy a code. A bottom sheet; the
// phone's WeChat sharing has no place on the desktop and is not offered.
class MemberInviteSheet {
public:
    enum class Action { copyLink, copyCode };

    // The chosen action, or nothing when the sheet was closed without a choice.
    static QCoro::Task<std::optional<Action>> show(QWidget *anchor);
};
