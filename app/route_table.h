#pragma once
// The app's route table as data: each page kind's key, template path and the
// diagnostic lines written when its registration succeeds. The app registers the
// pages it has (any subset) at start-up, before the first page is created; page tests
// register theirs from here too, so they run with the app's templates.
#include <QString>
#include <QStringList>
#include <vector>

#include "ui/nav/route_manager.h"

namespace Orvanta::App {

struct RouteEntry {
  QString key;
  QString path;
  QStringList lines;
};

const std::vector<RouteEntry>& RouteTable();
const RouteEntry* FindRoute(const QString& key);

// Registers the table's entry for `key` with RouteManager::Shared() and writes its
// lines; false (and nothing written) when the key is not in the table or is present.
bool RegisterRoute(const QString& key);
template <class T>
bool RegisterRoute() {
  return RegisterRoute(Utilities::ClassKey<T>());
}
// Every entry of the table; returns how many were newly registered.
int RegisterAllRoutes();

// The route of every page kind of this build; returns how many were new.
int RegisterRoutes();

}  // namespace Orvanta::App
