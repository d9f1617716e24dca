#pragma once
// The calculators' host page (route key "CalcHost", template "Prefab/CalcHost"): the
// signed-in user's liver and orthopaedic studies (the sample study too) as tabs, and
// for the chosen study its panel, filled as the model display page fills it: the liver
// calculator for a liver study (read-only formulas for the sample study), the
// prosthesis parameters from the study's tissue record for an orthopaedic one.
#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <string>
#include <vector>

#include "calc/page/liver_calculate_view.h"
#include "calc/page/orthopedics_info.h"
#include "net/records/model_info.h"
#include "net/records/tissue_file_info.h"
#include "ui/nav/base_panel.h"

namespace Orvanta::LiverCalculate {

class CalcHost : public BasePanel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* panelArea MEMBER panelArea NOTIFY partsChanged)
  Q_PROPERTY(QStringList studyNames READ StudyNames NOTIFY studiesChanged)
  Q_PROPERTY(int currentStudy READ CurrentStudy NOTIFY currentStudyChanged)
  Q_PROPERTY(QString status READ Status NOTIFY statusChanged)

 public:
  static constexpr int kLiverStudy = 2;
  static constexpr int kOrthopaedicStudy = 5;

  explicit CalcHost(QObject* parent = nullptr) : BasePanel(parent) {}

  // Whose studies and formulas; set before the page starts.
  static void SetUser(std::string userId);
  void OnStart(bool animated) override;

  Q_INVOKABLE void openStudy(int index);
  QStringList StudyNames() const;
  int CurrentStudy() const { return current_; }
  QString Status() const { return status_; }
  const std::vector<DOs::ModelInfo>& Studies() const { return studies_; }
  LiverCalculateView* LiverPanel() const { return liver_; }
  Panel::Component::OrthopedicsInfo* OrthoPanel() const { return ortho_; }
  // The container the panels show their toasts and pop-ups in.
  QQuickItem* Container() const;

  QPointer<QQuickItem> panelArea;

 signals:
  void partsChanged();
  void studiesChanged();
  void currentStudyChanged();
  void statusChanged();
  // The chosen study's panel is filled.
  void panelReady();

 private:
  void LoadStudies();
  void ShowLiver(const DOs::ModelInfo& study);
  void ShowOrthopaedic(const DOs::ModelInfo& study);
  void FillOrthopaedic(const DOs::TissueFileInfo& info);
  void ClearPanel();
  void FollowArea(QQuickItem* panel);
  void SetStatus(const QString& text);

  std::vector<DOs::ModelInfo> studies_;
  int current_ = -1;
  QString status_;
  QPointer<LiverCalculateView> liver_;
  QPointer<Panel::Component::OrthopedicsInfo> ortho_;
  Rx::SerialSubscription loading_;
};

}  // namespace Orvanta::LiverCalculate
