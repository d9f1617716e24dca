#pragma once
// File helpers of the service: whole files are written beside their target and renamed
// over it, so a crash never leaves a half file that looks complete.
#include <filesystem>
#include <string>
#include <string_view>

namespace Orvanta::Server {

// Creates the directory (and parents) and restricts it to the owner.
void EnsurePrivateDirectory(const std::filesystem::path& directory);

// Writes `bytes` to a temporary file beside `path` created with `mode`, flushes it to
// disk and renames it over `path`. Throws std::runtime_error on failure.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, unsigned mode);

// Appends one line to a file created with mode 0600 if missing.
void AppendLine(const std::filesystem::path& path, std::string_view line);

// True for a name that is safe as one path component: not empty, at most 128 bytes,
// only ASCII letters, digits, '-', '_' and '.', and not "." or "..".
bool IsPlainName(std::string_view name);

}  // namespace Orvanta::Server
