#pragma once
// The request bodies of sign-in and sign-out. They carry the password digest and the
// session's user: never log them.
#include <string>
#include <string_view>

namespace Orvanta::Panel {

inline constexpr std::string_view kChannel = "0";
inline constexpr std::string_view kSoftwareId = "Orvanta";
inline constexpr int kLoginMethod = 2;

// Members in this order: Pwd (MD5 of the password), LoginMethod 2, ClientId, channel,
// softwareId, then the account as "Phone" when it is a phone number, else as "id".
std::string LoginBody(std::string_view account, std::string_view password,
                      std::string_view clientId);

// id, ClientId, channel, softwareId.
std::string LogoutBody(std::string_view userId, std::string_view clientId);

}  // namespace Orvanta::Panel
