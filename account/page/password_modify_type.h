#pragma once
// Which flow the password-setting page finishes (route parameter "pwdModifyType").
#include <cstdint>

namespace Orvanta::Define {

enum class PasswordModifyType : int32_t { Unknown = 0, Register = 1, Forgotton = 2 };

}  // namespace Orvanta::Define
