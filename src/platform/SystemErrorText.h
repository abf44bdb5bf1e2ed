#pragma once
// The one place a system error number becomes a line the user reads: its
// meaning in Chinese, never the system's own (English) wording.

#include <QString>

namespace Platform {

// The Chinese text of an errno value; an unknown number as
// "系统错误（错误号 N）".
QString systemErrorText(int errnum);

} // namespace Platform
