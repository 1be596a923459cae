#pragma once

#include <QString>
#include <exception>

// What a failed recruiting call says: the server's message, else a fixed fallback; an ended
// session goes through the page-level handling.
namespace RecruitActionFailure {
inline const QString fallback = QStringLiteral("操作失败，请稍后重试");
inline const QString loadFallback = QStringLiteral("加载失败，请稍后重试");
QString text(std::exception_ptr failure, const QString &otherwise = fallback);
// An ended session goes to the sign-in reminder as on every other screen; true when it did.
// The screen stays as it was, so what was typed is there after signing in.
bool offerSignIn(std::exception_ptr failure);
// A failed action: the sign-in reminder for an ended session, else text()'s error toast.
void report(std::exception_ptr failure, const QString &otherwise = fallback);
} // namespace RecruitActionFailure
