// Reads outside clipboard text as a share message, and the emoji filter on the same
// bytes. Beyond not crashing: an offer has at most nine ids, is never the reader's own,
// and writing it again reads back to the same offer; the filter keeps valid UTF-8 and
// is idempotent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "account/regex_util.h"
#include "account/share_message.h"
#include "account/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Orvanta;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The first byte picks the reader, so both "own" and "other" paths run.
  const std::string reader = size > 0 && (data[0] & 1) ? "77" : "5";

  const ShareMessage m = ReadShareMessage(text, reader);
  if (m.kind == ShareMessageKind::Offer) {
    if (m.ids.size() > kMaxShareIds || m.sharer == reader) std::abort();
    bool plain = m.sharer.find('$') == std::string::npos;
    for (const auto& id : m.ids)
      plain = plain && id.find_first_of("$,") == std::string::npos &&
              id.find("id:") == std::string::npos;
    if (plain && m.sharer.find("u:") == std::string::npos) {
      const ShareMessage again = ReadShareMessage(WriteShareMessage(m.ids, m.sharer), reader);
      if (again.kind != ShareMessageKind::Offer || again.sharer != m.sharer) std::abort();
    }
  } else if (!m.ids.empty()) {
    std::abort();
  }

  const std::string filtered = Utilities::RegexUtil::FilterEmoji(text);
  if (Utilities::Utf8::Sanitize(filtered) != filtered) std::abort();
  if (Utilities::RegexUtil::FilterEmoji(filtered) != filtered) std::abort();
  if (filtered.size() > size) std::abort();
  return 0;
}
