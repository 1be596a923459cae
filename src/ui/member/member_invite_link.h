#pragma once

#include <QString>

// Whether the text is a WeChat mini-program URL link: https, on one of the configured hosts
// (any case, no subdomain), with a path of at least one segment.
bool isOfficialWechatMiniProgramUrlLink(const QString &text);
