#include "platform/qt/qt_log_sink.h"

#include <QString>

#include "core/log/log.h"

namespace Orvanta::Platform {

// Enabled at debug level here; whether a line is written at all is decided by
// Orvanta::Log, so that one switch governs it on every platform.
Q_LOGGING_CATEGORY(orvantaDebugCategory, "orvanta.debug", QtDebugMsg)
Q_LOGGING_CATEGORY(orvantaCategory, "orvanta", QtWarningMsg)

const QLoggingCategory& OrvantaDebugCategory() {
  return orvantaDebugCategory();
}

const QLoggingCategory& OrvantaCategory() {
  return orvantaCategory();
}

void InstallQtLogSink() {
  Log::SetSink([](Log::Level level, std::string_view line) {
    const QString text = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    if (level == Log::Level::Debug) {
      qCDebug(orvantaDebugCategory).noquote() << text;
    } else {
      qCCritical(orvantaCategory).noquote() << text;
    }
  });
}

}  // namespace Orvanta::Platform
