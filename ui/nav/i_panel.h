#pragma once
// The page contract.
#include <QQuickItem>
#include <QString>
#include <QVariantMap>
#include <optional>

#include "ui/nav/launch_mode.h"

namespace Orvanta::UI {

class Navigator;

// Route parameters: none, or a dictionary of any values.
using RouteInfo = std::optional<QVariantMap>;
// The resume value handed to the uncovered page.
using ResumeValue = std::optional<QString>;

class IPanel {
 public:
  virtual ~IPanel() = default;

  virtual Navigator* navigator() const = 0;
  virtual void setNavigator(Navigator* navigator) = 0;
  virtual bool EdgeGesture() const = 0;
  virtual void SetEdgeGesture(bool value) = 0;
  virtual const RouteInfo& Info() const = 0;
  virtual void SetInfo(RouteInfo info) = 0;
  virtual bool IsActive() const = 0;
  virtual void SetIsActive(bool value) = 0;
  // The page class's name, equal to its route key.
  virtual QString key() const = 0;
  // The root item of the page's view.
  virtual QQuickItem* gameNode() const = 0;
  virtual Utilities::LaunchMode launchMode() const = 0;

  virtual void OnStart(bool animated) = 0;
  virtual void OnPause() = 0;
  virtual void OnResume(const ResumeValue& value) = 0;
  virtual void OnDeinit(bool animated) = 0;
};

}  // namespace Orvanta::UI
