#pragma once
// The tissue list: one row per tissue ("Prefab/OrganizationListItem") in a vertical
// scroll view, and one shared edit area ("Prefab/OriganizationEditContent") that opens
// under the row whose edit button was tapped. The logic is TissueListModel's; this item
// builds the rows, places them and shows the toasts.
//
//   OrganizationList { viewport: scroll; content: scrollContent }   // a Flickable
#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QPointer>
#include <QQuickItem>
#include <functional>
#include <vector>

#include "core/rx/subscription.h"
#include "viewer/effect_controller.h"
#include "viewer/page/organization_cell.h"
#include "viewer/page/organization_info_content.h"
#include "viewer/tissue_list_model.h"

namespace Orvanta::Panel::Component {

class OrganizationList : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* viewport READ Viewport WRITE SetViewport NOTIFY viewportChanged)
  Q_PROPERTY(QQuickItem* content READ Content WRITE SetContent NOTIFY contentChanged)
  Q_PROPERTY(bool tissueHasChange READ TissueHasChange NOTIFY tissueHasChangeChanged)
  Q_PROPERTY(int openIndex READ openIndex NOTIFY openIndexChanged)
  Q_PROPERTY(int chooseIndex READ chooseIndex NOTIFY chooseIndexChanged)

 public:
  static constexpr const char* kCellTemplate = "Prefab/OrganizationListItem";
  static constexpr const char* kAreaTemplate = "Prefab/OriganizationEditContent";
  static constexpr int kPencilDelayMs = 200;
  static constexpr int kRenameDelayMs = 200;

  explicit OrganizationList(QQuickItem* parent = nullptr);
  ~OrganizationList() override;

  QQuickItem* Viewport() const { return viewport_; }
  void SetViewport(QQuickItem* item);
  QQuickItem* Content() const { return content_; }
  void SetContent(QQuickItem* item);

  // Builds the rows once, for the page's tissue controllers.
  void CreateCells(const std::vector<EffectController*>& controllers);
  void SetOrganizationColor(const QColor& color);
  void ResetTissueState();
  void ReloadOpenArea();
  bool TissueHasChange() const { return model_.TissueHasChange(); }
  void SetTissueHasChange(bool value);
  int openIndex() const { return model_.openIndex(); }
  int chooseIndex() const { return model_.chooseIndex(); }
  const std::vector<EffectController*>& showList() const { return model_.showList(); }
  // The page's palette hook.
  std::function<void(bool)> showPallet;

  const TissueListModel& Model() const { return model_; }
  OrganizationCell* Cell(int i) const;
  QQuickItem* CellItem(int i) const;
  QQuickItem* OpenArea() const { return openArea_; }
  OrganizationInfoContent* AreaContent() const { return areaContent_; }

  // --- from the rows and the edit area ---
  void SelectCell(int i);
  void ToggleVisible(int i);
  void ToggleEditArea(int i);
  void ConfirmName(int i, const QString& text);
  void ShowPallet(bool show);
  void SliderChanged(float v);
  void Minus();
  void Plus();
  void HideOpen();
  void HideOthers();

 signals:
  void viewportChanged();
  void contentChanged();
  void tissueHasChangeChanged();
  void openIndexChanged();
  void chooseIndexChanged();

 private:
  void Refresh();
  void Place();
  void ScrollToOpen();
  void Toast(const char* text);

  TissueListModel model_;
  QPointer<QQuickItem> viewport_;
  QPointer<QQuickItem> content_;
  std::vector<QPointer<QQuickItem>> cellList_;
  std::vector<QPointer<OrganizationCell>> cells_;
  QPointer<QQuickItem> openArea_;
  QPointer<OrganizationInfoContent> areaContent_;
  bool lastChange_ = false;
  int lastOpen_ = -1, lastChosen_ = -1;
  Rx::CompositeSubscription timers_;
};

}  // namespace Orvanta::Panel::Component
