#pragma once

#include <QString>
#include <exception>

// What a failed recruiting call says: the server's message, else a fixed fallback.
namespace RecruitActionFailure {
inline const QString fallback = QStringLiteral("操作失败，请稍后重试");
inline const QString loadFallback = QStringLiteral("加载失败，请稍后重试");
QString text(std::exception_ptr failure, const QString &otherwise = fallback);
} // namespace RecruitActionFailure
