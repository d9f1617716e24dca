#pragma once
// The background chooser: white, grey or black behind the model (black at first). The
// choice colours the camera background and hands the page the matching text colour.
#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QQuickItem>
#include <QString>
#include <functional>

#include "engine/camera.h"

namespace Orvanta::Panel::Component {

class BackSettingTool : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int choice READ Choice NOTIFY choiceChanged)
  Q_PROPERTY(QString clipShader READ ClipShader WRITE SetClipShader NOTIFY clipShaderChanged)

 public:
  enum Choice { White = 0, Gray = 1, Black = 2 };
  Q_ENUM(Choice)

  explicit BackSettingTool(QQuickItem* parent = nullptr) : QQuickItem(parent) {}

  int Choice() const { return choice_; }
  QString ClipShader() const { return clipShader_; }
  void SetClipShader(const QString& shader);
  void SetCamera(Engine::Camera* camera) { camera_ = camera; }

  Q_INVOKABLE void choose(int choice);

  // The page's callback: the text colour over the chosen background.
  std::function<void(const QString&)> theme;

 signals:
  void choiceChanged();
  void clipShaderChanged();
  void themeChanged(const QString& textColor);

 private:
  int choice_ = Black;
  QString clipShader_;
  Engine::Camera* camera_ = nullptr;
};

}  // namespace Orvanta::Panel::Component
