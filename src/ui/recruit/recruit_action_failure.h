#pragma once

#include <QString>
#include <exception>

// What a failed recruiting action says: the server's message, else a fixed fallback.
namespace RecruitActionFailure {
inline const QString fallback = QStringLiteral("操作失败，请稍后重试");
QString text(std::exception_ptr failure);
} // namespace RecruitActionFailure
