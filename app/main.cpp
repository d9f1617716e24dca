// orvanta: the application. Signs in to the study service (by default the embedded one
// on loopback) and brings up the signed-in root page.
#include <QGuiApplication>
#include <QQuickWindow>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "app/app_settings.h"
#include "app/application.h"

namespace {
Orvanta::App::ParsedSettings Parse(int argc, char** argv) {
  return Orvanta::App::ParseSettings(
      std::vector<std::string>(argv, argv + argc), [](const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
      });
}
}  // namespace

int main(int argc, char** argv) {
  // The usage needs no display: before the toolkit, which aborts without one. Other
  // mistakes are told after it has taken its own options (-platform ...) off the line.
  if (Parse(argc, argv).help) {
    std::fputs(Orvanta::App::Usage(), stdout);
    return 0;
  }
  QGuiApplication::setOrganizationName(QStringLiteral("Orvanta"));
  QGuiApplication::setApplicationName(QStringLiteral("Orvanta"));
  QGuiApplication qt(argc, argv);

  const auto parsed = Parse(argc, argv);
  if (parsed.help) {
    std::fputs(Orvanta::App::Usage(), stdout);
    return 0;
  }
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "orvanta: %s\n%s", parsed.error.c_str(), Orvanta::App::Usage());
    return 2;
  }
  try {
    Orvanta::App::Application app(parsed.settings);
    return QGuiApplication::exec();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvanta: %s\n", e.what());
    return 1;
  }
}
