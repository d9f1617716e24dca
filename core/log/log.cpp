/*
 * Sends a line to the installed sink, or to stderr when there is none; debug lines must first pass
 * an atomic flag. The flag, mutex and sink are function-local statics, built on first use.
 */
#include "core/log/log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>

namespace Orvanta::Log {
namespace {

bool EnvDebug() {
  const char* value = std::getenv("ORVANTA_DEBUG");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

std::atomic<bool>& DebugFlag() {
  static std::atomic<bool> flag{EnvDebug()};
  return flag;
}

std::mutex& SinkMutex() {
  static std::mutex m;
  return m;
}

Sink& CurrentSink() {
  static Sink sink;
  return sink;
}

void Write(Level level, std::string_view line) {
  Sink sink;
  {
    // The sink is copied under the lock and called after it is released, so a sink may itself log
    // or call SetSink without deadlocking.
    std::lock_guard lock(SinkMutex());
    sink = CurrentSink();
  }
  if (sink) {
    sink(level, line);
    return;
  }
  // Prefix, line and newline go out in one fwrite.
  std::string text(level == Level::Debug ? "orvanta.debug: " : "orvanta.error: ");
  text.append(line).push_back('\n');
  std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace

void SetSink(Sink sink) {
  std::lock_guard lock(SinkMutex());
  CurrentSink() = std::move(sink);
}

void SetDebugEnabled(bool enabled) {
  DebugFlag() = enabled;
}
bool DebugEnabled() {
  return DebugFlag();
}

void Debug(std::string_view line) {
  if (DebugEnabled()) Write(Level::Debug, line);
}

void Error(std::string_view line) {
  Write(Level::Error, line);
}

}  // namespace Orvanta::Log
