#pragma once
// The pages of the widget gallery. Each is a small controller over its template; the
// home page pushes the others by route key through throttled route actions.
#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickItem>
#include <QString>

#include "ui/nav/base_panel.h"

namespace Orvanta::Gallery {

class GalleryPage : public Orvanta::BasePanel {
  Q_OBJECT
  QML_ELEMENT
 public:
  using BasePanel::BasePanel;
  // Buttons of the view with a "route" property push that route.
  std::vector<Rx::Observable<RouteAction>> GenerateMutexRouteActions() override;
  QQuickItem* Named(const QString& name) const;
};

class GalleryHome : public GalleryPage {
  Q_OBJECT
  QML_ELEMENT
 public:
  using GalleryPage::GalleryPage;
};

class GalleryBars : public GalleryPage {
  Q_OBJECT
  QML_ELEMENT
 public:
  using GalleryPage::GalleryPage;
  void OnStart(bool animated) override;
  // The second department and the second tab.
  Q_INVOKABLE void SelectSecond();
};

class GalleryList : public GalleryPage {
  Q_OBJECT
  QML_ELEMENT
 public:
  using GalleryPage::GalleryPage;
  void OnStart(bool animated) override;
  // The refresh indicator as a pull shows it.
  Q_INVOKABLE void ShowRefreshing();
};

class GalleryDialogs : public GalleryPage {
  Q_OBJECT
  QML_ELEMENT
 public:
  using GalleryPage::GalleryPage;
  Q_INVOKABLE void toast(int kind);
  Q_INVOKABLE void alert();
  Q_INVOKABLE void progress();
  Q_INVOKABLE void downloadShare();
  Q_INVOKABLE void closeDialogs();
};

class GalleryLinks : public GalleryPage {
  Q_OBJECT
  QML_ELEMENT
 public:
  using GalleryPage::GalleryPage;
  void OnStart(bool animated) override;
  Q_INVOKABLE void linkTapped(const QString& target);
};

class GalleryWidgets : public GalleryPage {
  Q_OBJECT
  QML_ELEMENT
 public:
  using GalleryPage::GalleryPage;
  void OnStart(bool animated) override;
};

void RegisterGalleryTypes();
void RegisterGalleryRoutes();

}  // namespace Orvanta::Gallery
