#pragma once
// Route keys (page class names) to view template paths ("Prefab/Login").
#include <QMetaObject>
#include <QString>
#include <map>

namespace Orvanta::Utilities {

// The page class's own name: the last part of its qualified C++ name, skipping the
// classes QML derives at run time.
QString ClassKey(const QMetaObject* meta);
template <class T>
QString ClassKey() {
  return ClassKey(&T::staticMetaObject);
}

class RouteManager {
 public:
  static RouteManager& Shared();

  // False when the key is present already (its path stays).
  template <class T>
  bool Register(const QString& path) {
    return Register(ClassKey<T>(), path);
  }
  template <class T>
  bool Unregister() {
    return Unregister(ClassKey<T>());
  }
  bool Register(const QString& key, const QString& path);
  bool Unregister(const QString& key);
  bool TryGet(const QString& key, QString& path) const;

  const std::map<QString, QString>& Routes() const { return routes_; }

 private:
  std::map<QString, QString> routes_;
};

}  // namespace Orvanta::Utilities
