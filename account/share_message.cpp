/*
 * Builds and reads the clipboard text with which one user offers studies to another. Writing joins
 * the ids and the sharer into a "$"-separated payload and wraps its Base64 form in brackets.
 * Reading undoes this in numbered steps, from cheap checks on the raw text to the check of each
 * id, and returns an Ignored message at the first mismatch. The helpers hold no state, so calls do
 * not affect one another.
 */
#include "account/share_message.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "account/utf8.h"

namespace Orvanta {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives -1 for characters outside the alphabet, including "=", which Base64Decode handles before
// calling this.
int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

std::string RemoveAll(std::string text, std::string_view part) {
  // The search resumes at the cut, since the rest has moved up. An empty part would match forever,
  // so callers pass a non-empty one.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at))
    text.erase(at, part.size());
  return text;
}

// Empty pieces are kept, so n separators give n + 1 parts: "$id:12,13$u:77" splits at "$" into "",
// "id:12,13" and "u:77".
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at = text.find(separator); at != std::string_view::npos;
       at = text.find(separator, start)) {
    parts.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
  parts.emplace_back(text.substr(start));
  return parts;
}

// A study id as the service numbers them: decimal digits within int32.
bool IsStudyId(std::string_view piece) {
  // Ten digits cannot overflow the int64 sum; 2147483647 passes and 2147483648 fails at the end.
  if (piece.empty() || piece.size() > 10) return false;
  int64_t value = 0;
  for (const char c : piece) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value <= INT32_MAX;
}

}  // namespace

std::string Base64Encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t n = std::min<size_t>(3, bytes.size() - i);
    uint32_t block = 0;
    // Missing bytes count as zero bits: "a" gives the block 0x610000, whose first two sextets are
    // 24 and 16, hence "YQ==".
    for (size_t k = 0; k < 3; ++k)
      block = (block << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    out += kAlphabet[(block >> 18) & 0x3F];
    out += kAlphabet[(block >> 12) & 0x3F];
    out += n > 1 ? kAlphabet[(block >> 6) & 0x3F] : '=';
    out += n > 2 ? kAlphabet[block & 0x3F] : '=';
  }
  return out;
}

// Empty text decodes to no bytes and returns true. After a failure, bytes may still hold the
// blocks decoded so far.
bool Base64Decode(std::string_view text, std::string& bytes) {
  bytes.clear();
  if (text.size() % 4 != 0) return false;
  bytes.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int padding = 0;
    uint32_t block = 0;
    for (size_t k = 0; k < 4; ++k) {
      const char c = text[i + k];
      int value = 0;
      if (c == '=') {
        // Padding only at the end of the last block, at most two.
        if (!last || k < 2) return false;
        ++padding;
      } else {
        if (padding > 0) return false;
        value = Sextet(c);
        if (value < 0) return false;
      }
      block = (block << 6) | static_cast<uint32_t>(value);
    }
    // Each "=" put six zero bits into the block, so "YQ==" yields one byte and the zero bytes are
    // left out.
    bytes += static_cast<char>((block >> 16) & 0xFF);
    if (padding < 2) bytes += static_cast<char>((block >> 8) & 0xFF);
    if (padding < 1) bytes += static_cast<char>(block & 0xFF);
  }
  return true;
}

ShareMessage ReadShareMessage(std::string_view clipboardText, std::string_view currentUserId) {
  ShareMessage ignored;
  // 1. "[" and more than 8 characters.
  if (clipboardText.empty() || clipboardText.front() != '[') return ignored;
  // Counted in UTF-16 units, not bytes: a Chinese character is three bytes but one unit.
  if (Utilities::Utf8::Utf16Length(clipboardText) <= 8) return ignored;
  // 2. Base64 between "[" and the first "]".
  const size_t close = clipboardText.find(']');
  if (close == std::string_view::npos) return ignored;
  std::string bytes;
  // "[]" decodes successfully to nothing, hence the extra test for empty bytes.
  if (!Base64Decode(clipboardText.substr(1, close - 1), bytes) || bytes.empty()) return ignored;
  // 3. UTF-8 text "$id...$u...".
  const std::string text = Utilities::Utf8::Sanitize(bytes);
  if (text.rfind("$id", 0) != 0 || text.find("$u") == std::string::npos) return ignored;
  // 4. "", the id part, the user part.
  const std::vector<std::string> parts = Split(text, '$');
  // A further "$" inside an id or the sharer makes more than three parts and the message is
  // dropped.
  if (parts.size() != 3) return ignored;
  // 5.
  const std::string idsText = Utilities::Utf8::Trim(RemoveAll(parts[1], "id:"));
  const std::string sharer = Utilities::Utf8::Trim(RemoveAll(parts[2], "u:"));
  // 6.
  if (sharer == currentUserId) return ShareMessage{ShareMessageKind::OwnMessage, sharer, {}};
  // 7.
  std::vector<std::string> ids = Split(idsText, ',');
  // The count comes before the content, so ten pieces give TooManyIds even if some are not
  // numbers.
  if (ids.size() > kMaxShareIds) return ShareMessage{ShareMessageKind::TooManyIds, sharer, {}};
  for (std::string& id : ids) {
    id = Utilities::Utf8::Trim(id);
    // One bad piece drops the whole message; "12,,13" fails on its empty middle piece.
    if (!IsStudyId(id)) return ignored;
  }
  return ShareMessage{ShareMessageKind::Offer, sharer, std::move(ids)};
}

// Neither the number nor the form of the ids is checked here; ReadShareMessage applies those
// limits.
std::string WriteShareMessage(const std::vector<std::string>& ids, std::string_view sharerId) {
  std::string payload = "$id:";
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) payload += ',';
    payload += ids[i];
  }
  payload += "$u:";
  payload += sharerId;
  return "[" + Base64Encode(payload) + "]" + std::string(kShareMessageTail);
}

}  // namespace Orvanta
