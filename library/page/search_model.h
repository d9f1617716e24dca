/*
 * Declares a page that is also the view of its own search logic. The logic is created in OnStart
 * with the page as its SearchView and drives the display through the private overrides. The
 * scroll, tab and field pointers are filled in by the QML template and can be null, so the code
 * tests them before use.
 */
#pragma once
// The search page: a key over all departments or one, page by page, with the user's
// history of the last ten keys as tappable labels.
#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <memory>

#include "library/page/input_field_submit.h"
#include "library/page/library_page.h"
#include "library/study_search.h"
#include "ui/bars/select_tabbar.h"

namespace Orvanta::Panel {

class SearchModel : public LibraryPage, public Library::SearchView {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(
      Orvanta::Panel::Component::SearchResultList* scrollObject MEMBER scroll_ NOTIFY partsChanged)
  Q_PROPERTY(Orvanta::UI::SelectTabbar* selectTab MEMBER selectTab_ NOTIFY partsChanged)
  Q_PROPERTY(
      Orvanta::Panel::Component::InputFieldSubmit* searchField MEMBER submit_ NOTIFY partsChanged)
 public:
  explicit SearchModel(QObject* parent = nullptr);
  ~SearchModel() override;

  void OnStart(bool animated) override;

  // Null until OnStart has run.
  Library::StudySearch* Logic() const { return logic_.get(); }
  Component::SearchResultList* Scroll() const { return scroll_; }
  QString FieldText() const;
  void SetFieldText(const QString& text);
  // The history labels shown, newest first.
  std::vector<QQuickItem*> HistoryLabels() const;
  void OpenEntry(int index);

 signals:
  void partsChanged();

 private:
  // SearchView
  void EndRefresh() override {}
  void EndLoading() override;
  void SetLoadMore(bool on) override;
  void SetTitle(const std::string& title) override;
  void SetEntries(const std::vector<DOs::ModelListInfo>& entries) override;
  // Expects SetEntries to have run before, since the cells are filled from the stored entries.
  void SetCellCount(int count, bool showEmpty) override;
  void Toast(const std::string& text, Library::ToastKind kind) override;
  void ShowResults(bool shown) override;
  void ShowHistory(bool shown) override;
  void DrawHistory(const std::vector<std::string>& keys) override;
  void ResetTabs() override;

  void Show(const QString& name, bool shown);

  Component::SearchResultList* scroll_ = nullptr;
  UI::SelectTabbar* selectTab_ = nullptr;
  Component::InputFieldSubmit* submit_ = nullptr;
  std::unique_ptr<Library::StudySearch> logic_;
  // Holds the taps of the current labels; setting a new subscription releases the previous one.
  Rx::SerialSubscription labelTaps_;
  // Set by the first DrawHistory and never cleared, which stops width changes from drawing again.
  bool historyDrawn_ = false;
};

}  // namespace Orvanta::Panel
