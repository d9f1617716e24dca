#pragma once
// The study-share message that travels on the clipboard:
//   "[" + Base64(UTF-8 "$id:" + study ids joined by "," + "$u:" + sharer id) + "]" +
//   "\n复制本消息，打开览晰3D应用。"
// Reading it is outside input: every step checks, anything off is ignored.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Orvanta {

// One entry: sharer id -> study ids (an offer), or "" -> study ids (an accepted offer),
// which carries the sharer's id as a second entry, kAcceptedSharerKey -> { sharer id }.
using ShareInfo = std::map<std::string, std::vector<std::string>>;
inline constexpr std::string_view kAcceptedSharerKey = "$u";

enum class ShareMessageKind {
  Ignored,     // not a share message
  OwnMessage,  // the reader's own message: left on the clipboard
  TooManyIds,  // more than kMaxIds ids
  Offer,       // a valid offer of another user
};

struct ShareMessage {
  ShareMessageKind kind = ShareMessageKind::Ignored;
  std::string sharer;
  std::vector<std::string> ids;
};

inline constexpr size_t kMaxShareIds = 9;
inline constexpr std::string_view kShareMessageTail = "\n复制本消息，打开览晰3D应用。";

// Reads `clipboardText` (UTF-8) for the user `currentUserId`. Every study id must be a
// decimal int32; a message with any other piece is ignored.
ShareMessage ReadShareMessage(std::string_view clipboardText, std::string_view currentUserId);

// The message as the study management page writes it.
std::string WriteShareMessage(const std::vector<std::string>& ids, std::string_view sharerId);

// Standard Base64 with padding. Decode returns false for any other text.
std::string Base64Encode(std::string_view bytes);
bool Base64Decode(std::string_view text, std::string& bytes);

}  // namespace Orvanta
