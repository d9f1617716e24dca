/*
 * Joins the search field, department tabs, history labels and result grid to the StudySearch
 * logic. Input flows from the widgets into the logic, and the logic answers through the SearchView
 * overrides, which the page implements itself. OnStart creates the logic first, since the handlers
 * and the first history drawing depend on it. History labels are rebuilt as a whole by
 * DrawHistory, together with the one subscription that listens to their taps.
 */
#include "library/page/search_model.h"

#include "core/log/log.h"
#include "library/page/model_list.h"
#include "library/study_list.h"
#include "ui/nav/navigator.h"
#include "ui/nav/route_parameter_key.h"
#include "ui/nav/signal_stream.h"
#include "ui/nav/view_query.h"
#include "ui/widgets/init_label_flow.h"

namespace Orvanta::Panel {

using Key = Define::RouteParameterKey;

SearchModel::SearchModel(QObject* parent) : LibraryPage(parent) {}

// Label taps are cut off before the logic they would call is destroyed.
SearchModel::~SearchModel() {
  labelTaps_.Unsubscribe();
  logic_.reset();
}

// Without a submit component or its input item the text reads as empty, so callers need no check
// of their own.
QString SearchModel::FieldText() const {
  QQuickItem* field = submit_ ? submit_->InputField() : nullptr;
  return field ? field->property("text").toString() : QString();
}

void SearchModel::SetFieldText(const QString& text) {
  if (QQuickItem* field = submit_ ? submit_->InputField() : nullptr)
    field->setProperty("text", text);
}

void SearchModel::Show(const QString& name, bool shown) {
  if (QQuickItem* item = Named(name)) item->setVisible(shown);
}

void SearchModel::OnStart(bool animated) {
  LibraryPage::OnStart(animated);
  if (logic_) return;
  // The logic receives this page as its view and may call the overrides below, which is why each
  // of them tolerates a missing template part.
  logic_ = std::make_unique<Library::StudySearch>(Services(), *this, UserId());
  QPointer<SearchModel> self(this);
  if (submit_)
    submit_->onSubmit = [self](const QString& text) {
      if (self && self->logic_) self->logic_->Search(text.toStdString());
    };
  OnClick(QStringLiteral("ClearBtn"), [self] {
    if (!self) return;
    self->SetFieldText(QString());
    self->logic_->ClearField();
    self->Show(QStringLiteral("ClearBtn"), false);
  });
  OnClick(QStringLiteral("CancelBtn"), [self] {
    if (self && self->navigator()) self->navigator()->Pop(true);
  });
  OnClick(QStringLiteral("ClearHistoryBtn"), [self] {
    if (self) self->logic_->ClearHistory();
  });
  Show(QStringLiteral("ClearBtn"), false);
  ShowHistory(!logic_->History().Empty());
  // The clear button shows once the field is edited.
  if (QQuickItem* field = submit_ ? submit_->InputField() : nullptr)
    connect(field, &QQuickItem::activeFocusChanged, this, [self](bool focused) {
      // Gaining focus is what shows the button; losing focus leaves it as it is.
      if (self && focused) self->Show(QStringLiteral("ClearBtn"), true);
    });

  // Stays empty when the parameter is absent or of another type; the tabs are still built from the
  // empty list.
  std::vector<DOs::DepartmentInfo> departments;
  if (Info()) {
    const QVariant list = Info()->value(Key::SelectTabList);
    if (list.canConvert<std::vector<DOs::DepartmentInfo>>())
      departments = list.value<std::vector<DOs::DepartmentInfo>>();
  }
  if (selectTab_) {
    selectTab_->ShowSelectTab(Library::StudySearch::Tabs(departments));
    selectTab_->ClickTab = [self](const QString& type) {
      // Passes the text now in the field, which can differ from the key last searched for.
      if (self && self->logic_)
        self->logic_->SwitchTab(type.toStdString(), self->FieldText().toStdString());
    };
  }
  if (Common::ScrollGrideVertical* grid = scroll_ ? scroll_->Grid() : nullptr) {
    grid->CellClick = [self](int index) {
      if (self) self->OpenEntry(index);
    };
    // Only loading more is wired, because SearchResultList turns pull-to-refresh off.
    grid->ScrollLoadData = [self] {
      if (self && self->logic_) self->logic_->LoadMore();
    };
  }
  // The result area stays hidden until the logic asks for it through ShowResults.
  ShowResults(false);
  // The history is laid out once its area has a width.
  if (QQuickItem* content = Named(QStringLiteral("HistoryContent"))) {
    if (content->width() > 0) {
      DrawHistory(logic_->History().NewestFirst());
    } else {
      connect(content, &QQuickItem::widthChanged, this, [self, content] {
        // The signal fires on every width change. historyDrawn_ keeps later changes from laying
        // the labels out again, and a width of 0 is waited out.
        if (!self || self->historyDrawn_ || content->width() == 0) return;
        self->DrawHistory(self->logic_->History().NewestFirst());
      });
    }
  }
}

void SearchModel::OpenEntry(int index) {
  if (!logic_ || !navigator()) return;
  const auto& list = logic_->CurrentModelList();
  // The index refers to the logic's current results; a tap on a row that is no longer among them
  // is ignored.
  if (index < 0 || index >= int(list.size())) return;
  const DOs::ModelListInfo& entry = list[size_t(index)];
  QVariantMap info;
  const Library::EntryTarget target = Library::TargetOf(entry);
  if (target == Library::EntryTarget::Folder) {
    info.insert(Key::FolderOwnerInfo, RecordValue(entry));
    navigator()->PushNamed(QStringLiteral("FolderDetail"), info, true);
  } else if (target == Library::EntryTarget::Study) {
    info.insert(Key::DisplayModel, RecordValue(entry.arStudies));
    if (!navigator()->PushNamed(QStringLiteral("ModelDisplay"), info, true))
      Log::Debug("ModelDisplay: page not available");
  }
}

std::vector<QQuickItem*> SearchModel::HistoryLabels() const {
  std::vector<QQuickItem*> labels;
  if (QQuickItem* content = Named(QStringLiteral("HistoryContent")))
    for (QQuickItem* child : content->childItems())
      if (child->objectName() == QStringLiteral("SearchHistoryBtn")) labels.push_back(child);
  return labels;
}

void SearchModel::EndLoading() {
  if (Common::ScrollGrideVertical* grid = scroll_ ? scroll_->Grid() : nullptr) grid->EndLoading();
}

void SearchModel::SetLoadMore(bool on) {
  if (Common::ScrollGrideVertical* grid = scroll_ ? scroll_->Grid() : nullptr)
    grid->TableAddLoading = on;
}

void SearchModel::SetTitle(const std::string& title) {
  if (QQuickItem* text = Named(QStringLiteral("ResultTopTitle")))
    text->setProperty("text", QString::fromStdString(title));
}

// Stores the entries without touching the grid. They show once SetCellCount follows, so the
// entries must be set first.
void SearchModel::SetEntries(const std::vector<DOs::ModelListInfo>& entries) {
  if (scroll_) scroll_->ModelList = entries;
}

void SearchModel::SetCellCount(int count, bool showEmpty) {
  if (!scroll_) return;
  scroll_->ShowCells(count, showEmpty);
  // A new search can give the same count with other entries, for example 20 after 20, so the cells
  // are refilled explicitly.
  if (Common::ScrollGrideVertical* grid = scroll_->Grid()) grid->RefreshAllCells();
}

void SearchModel::Toast(const std::string& text, Library::ToastKind kind) {
  LibraryPage::Toast(QString::fromStdString(text), kind);
}

void SearchModel::ShowResults(bool shown) {
  Show(QStringLiteral("ResultObject"), shown);
}

void SearchModel::ShowHistory(bool shown) {
  Show(QStringLiteral("HistoryObject"), shown);
}

void SearchModel::ResetTabs() {
  if (selectTab_) selectTab_->ResetSelectTabInfo();
}

void SearchModel::DrawHistory(const std::vector<std::string>& keys) {
  QQuickItem* content = Named(QStringLiteral("HistoryContent"));
  if (!content) return;
  historyDrawn_ = true;
  // Drops the old taps before their buttons are discarded. With no keys left, the subscription
  // simply stays empty.
  labelTaps_.Set(Rx::Subscription());
  for (QQuickItem* label : HistoryLabels()) {
    // deleteLater leaves the item among the children until the event loop runs. Clearing its name
    // and hiding it takes it out of HistoryLabels and off the screen at once.
    label->setObjectName(QString());
    label->setVisible(false);
    label->deleteLater();
  }
  if (keys.empty()) return;
  QStringList texts;
  for (const std::string& key : keys) texts << QString::fromStdString(key);
  UI::LabelFlowOrigin flow(30, 30, 30, 20, 20, 0, 1);
  const UI::OriginInfo info(24, UI::FontStyle::Normal, QSizeF(48, 54), QStringLiteral("font/Arial"),
                            QStringLiteral("Prefab/Components/SearchHistoryBtn"));
  std::vector<Rx::Observable<QString>> taps;
  for (QQuickItem* label :
       UI::InitLabelFlow::Instance().LabelFlowShow(flow, texts, content, info)) {
    label->setObjectName(QStringLiteral("SearchHistoryBtn"));
    QQuickItem* text = UI::FirstText(label);
    // The key is read back from the label, so a tap searches for exactly the text the label holds.
    const QString key = text ? text->property("text").toString() : QString();
    taps.push_back(UI::Clicks(UI::FirstButton(label)).Map([key](const Rx::Unit&) { return key; }));
  }
  QPointer<SearchModel> self(this);
  // The taps are merged before throttling, so all labels share one interval: a tap on a second
  // label within ResponseInterval of the first is dropped as well.
  labelTaps_.Set(Rx::Merge(std::move(taps))
                     .ThrottleFirst(Define::UIInterval::ResponseInterval, *Services().scheduler)
                     .Subscribe([self](const QString& key) {
                       if (!self || !self->logic_) return;
                       // The field is filled first so that it shows the key being searched; a
                       // later tab switch reads the key from there.
                       self->SetFieldText(key);
                       self->logic_->Search(key.toStdString());
                     }));
}

}  // namespace Orvanta::Panel
