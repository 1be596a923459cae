#pragma once

#include <QString>

// The recruiting screens' toasts through the window's loading overlay; nothing without one.
namespace RecruitToast {
void plain(const QString &text);
void error(const QString &text);
void success(const QString &text);
} // namespace RecruitToast
