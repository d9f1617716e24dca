#pragma once
// A patient's folder: the studies of one patient, page by page; opens a study, manages
// the folder's studies, and tells the study list to reload when it shrank.
#include <memory>

#include "library/folder_studies.h"
#include "library/page/library_page.h"

namespace Orvanta::Panel {

class FolderDetail : public LibraryPage {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(Orvanta::Panel::Component::FolderList* scrollObject MEMBER scroll_ NOTIFY partsChanged)
 public:
  explicit FolderDetail(QObject* parent = nullptr);
  ~FolderDetail() override;

  void OnStart(bool animated) override;
  void OnResume(const UI::ResumeValue& value) override;
  void LeftItemAction() override;

  Library::FolderStudies* Logic() const { return logic_.get(); }
  Component::FolderList* Scroll() const { return scroll_; }
  void OpenStudy(int index);

 signals:
  void partsChanged();

 private:
  Component::FolderList* scroll_ = nullptr;
  std::unique_ptr<GridListView<Component::FolderList, DOs::ModelInfo>> view_;
  std::unique_ptr<Library::FolderStudies> logic_;
};

}  // namespace Orvanta::Panel
