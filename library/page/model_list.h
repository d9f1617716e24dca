#pragma once
// The study list tab: departments, the selected department's entries page by page,
// folders, the manage and search buttons, and accepting shared studies.
#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <memory>

#include "library/page/library_page.h"
#include "library/study_list.h"
#include "ui/bars/select_tabbar.h"

namespace Orvanta::Panel {

class ModelList : public LibraryPage {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(
      Orvanta::Panel::Component::ModelScroll* scrollObject MEMBER scroll_ NOTIFY partsChanged)
  Q_PROPERTY(Orvanta::UI::SelectTabbar* selectTab MEMBER selectTab_ NOTIFY partsChanged)
 public:
  explicit ModelList(QObject* parent = nullptr);
  ~ModelList() override;

  void OnStart(bool animated) override;
  void OnResume(const UI::ResumeValue& value) override;

  Library::StudyList* Logic() const { return logic_.get(); }
  Component::ModelScroll* Scroll() const { return scroll_; }
  UI::SelectTabbar* Tabs() const { return selectTab_; }

  // A tap on entry `index`: a folder opens, a single study opens in the model page.
  void OpenEntry(int index);

 signals:
  void partsChanged();

 protected:
  std::vector<std::pair<QString, std::function<void()>>> RouteButtons() override;

 private:
  void ConnectGrid();

  Component::ModelScroll* scroll_ = nullptr;
  UI::SelectTabbar* selectTab_ = nullptr;
  std::unique_ptr<GridListView<Component::ModelScroll, DOs::ModelListInfo>> view_;
  std::unique_ptr<Library::StudyList> logic_;
};

// Route parameters carry records as values.
QVariant RecordValue(const DOs::ModelListInfo& entry);
QVariant RecordValue(const DOs::ModelInfo& study);
QVariant RecordValue(const std::vector<DOs::ModelListInfo>& entries);
QVariant RecordValue(const std::vector<DOs::DepartmentInfo>& departments);

}  // namespace Orvanta::Panel
