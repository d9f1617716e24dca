#pragma once
// The management page: select entries of the study list or of a folder, then delete
// them on the service or share them through the system share sheet.
#include <QtQml/qqmlregistration.h>
#include <QPointer>

#include "library/page/library_page.h"
#include "library/study_selection.h"

namespace Orvanta::Panel {

class ModeManage : public LibraryPage {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(Orvanta::Panel::Component::ManageList* scrollObject MEMBER scroll_ NOTIFY partsChanged)
 public:
  explicit ModeManage(QObject* parent = nullptr);

  void OnStart(bool animated) override;

  const Library::StudySelection& Selection() const { return selection_; }
  Component::ManageList* Scroll() const { return scroll_; }
  void Tap(int index);
  void SelectAll();
  void Delete();
  void Share();
  // Whether the delete and share buttons take taps.
  bool ActionsActive() const;

 signals:
  void partsChanged();

 protected:
  std::vector<std::pair<QString, std::function<void()>>> RouteButtons() override;

 private:
  void Redraw();
  void StyleAction(const QString& name, bool active);

  Component::ManageList* scroll_ = nullptr;
  Library::StudySelection selection_;
};

}  // namespace Orvanta::Panel
