#pragma once
// Checks of outside input shared by the routes.
#include <string>
#include <string_view>

#include "server/http/api.h"

namespace Orvanta::Server::Input {

bool IsPhone(std::string_view text);
// An MD5 text as the contract sends passwords and codes: 32 hex digits, returned in
// lower case; anything else is a bad request.
std::string Digest(const std::optional<std::string>& text);
// A GUID-like key of a stored object: 1 to 64 letters and digits. Anything else cannot
// name an object, so it answers as not found.
const std::string& Key(const std::string& text);
// A free text of at most `maxLength` bytes (UTF-8), or a bad request.
std::string Text(const std::optional<std::string>& text, size_t maxLength, bool required);

}  // namespace Orvanta::Server::Input
