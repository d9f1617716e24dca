/*
 * Holds the process-wide map from route key to template path, and derives keys from class names.
 */
#include "ui/nav/route_manager.h"

namespace Orvanta::Utilities {

// A class name such as "Orvanta::Login_QML_3" contains "_QML", so the walk moves up to
// "Orvanta::Login", and the part after the last "::" gives "Login".
QString ClassKey(const QMetaObject* meta) {
  while (meta && QByteArray(meta->className()).contains("_QML")) meta = meta->superClass();
  if (!meta) return QString();
  const QString name = QString::fromLatin1(meta->className());
  const qsizetype at = name.lastIndexOf(QStringLiteral("::"));
  return at < 0 ? name : name.mid(at + 2);
}

RouteManager& RouteManager::Shared() {
  static RouteManager shared;
  return shared;
}

bool RouteManager::Register(const QString& key, const QString& path) {
  return routes_.emplace(key, path).second;
}

bool RouteManager::Unregister(const QString& key) {
  return routes_.erase(key) > 0;
}

// Leaves `path` untouched when the key is missing.
bool RouteManager::TryGet(const QString& key, QString& path) const {
  auto it = routes_.find(key);
  if (it == routes_.end()) return false;
  path = it->second;
  return true;
}

}  // namespace Orvanta::Utilities
