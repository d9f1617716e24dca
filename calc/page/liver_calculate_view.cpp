/*
 * Runs the calculator panel around one stream: a type emitted by CalculateTypeSubject loads that
 * type's formulas, and the finished load clears the result and rebuilds the inputs and the formula
 * rows. The rows are drawn from formulas_ and refer to it by index, so a change in the list's
 * content is followed by a full rebuild in ShowList(). Edits, adds and deletes go through the
 * FormulaBook first and reach formulas_ only when they succeed. The user id and the database have
 * to be set before Start(), which creates the book and takes the user id for its loads.
 */
#include "calc/page/liver_calculate_view.h"

#include "calc/page/hex_color.h"

#include <stdexcept>

#include "account/login_status_manager.h"
#include "calc/page/formula_item_script.h"
#include "calc/page/liver_calculate_pop_view.h"
#include "core/log/log.h"
#include "store/arab.h"
#include "ui/alerts/alert_util.h"
#include "ui/alerts/dialog_parts.h"
#include "ui/nav/signal_stream.h"
#include "ui/nav/ui_context.h"
#include "ui/nav/view_query.h"
#include "ui/widgets/color_util.h"

namespace Orvanta::LiverCalculate {
namespace {

using Define::LiverVolumeCalculateType;
using Utilities::ToastIconType;

constexpr const char* kEditFailed = "修改公式失败";
constexpr const char* kDeleteFailed = "删除失败";
constexpr const char* kDeleted = "删除成功";

// A string_view need not end in a zero byte, so its length is passed along.
QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string Utf8(const QString& text) {
  return text.toUtf8().toStdString();
}

// deleteLater() frees the item only once control is back in the event loop. Hiding and detaching
// it now keeps old rows from showing among the new ones, and the late deletion lets a row be
// replaced from within its own signal.
void DestroyItem(QQuickItem* item) {
  if (!item) return;
  item->setVisible(false);
  item->setParentItem(nullptr);
  item->deleteLater();
}

}  // namespace

LiverCalculateView::LiverCalculateView(QQuickItem* parent) : QQuickItem(parent) {}

LiverCalculateView::~LiverCalculateView() {
  // The load stream holds a raw pointer to the book, so both groups of subscriptions end before
  // the members are destroyed.
  calls_.Unsubscribe();
  disposable.Unsubscribe();
}

void LiverCalculateView::SetLocalDatabase(Utilities::Arab* arab) {
  arab_ = arab;
  // Records that a choice was made, even a null one: Book() then works without a local copy
  // instead of falling back to the default database.
  arabChosen_ = true;
}

void LiverCalculateView::ShowTestState() {
  // Only sets the flag. ShowList() reads it while building rows, so rows already shown keep their
  // edit buttons until the next rebuild.
  formulas_.SetReadOnly(true);
}

std::string LiverCalculateView::UserId() const {
  // An id that was set wins, even an empty one. Otherwise the signed-in user is looked up at each
  // call, and a missing id becomes an empty string.
  if (userId_) return *userId_;
  return LoginStatusManager::Shared().CurrentLoginInfo().id.value_or("");
}

std::string LiverCalculateView::TypeCodeNow() const {
  return std::string(Define::TypeCode(calculateType()));
}

// Creates the store and the book on first use and keeps them, so a database set afterwards has no
// effect. Throws std::logic_error when the view has no UI context; Start() checks for one before
// it calls this.
FormulaBook& LiverCalculateView::Book() {
  if (!book_) {
    if (!arabChosen_) {
      try {
        arab_ = &Utilities::Arab::Default();
      } catch (const std::exception& error) {
        // A default database that cannot be opened is not fatal: the error is logged and the store
        // is built with null.
        Log::Error(std::string("liver formulas without a local copy: ") + error.what());
        arab_ = nullptr;
      }
    }
    // The book is built on a reference to the store, so the store comes first. It is also declared
    // before book_ in the class and is therefore destroyed after it.
    store_ = std::make_unique<FormulaStore>(arab_);
    UI::UiContext* context = UI::UiContext::Of(this);
    if (!context) throw std::logic_error("LiverCalculateView needs a UI context");
    book_ = std::make_unique<FormulaBook>(*store_, context->Scheduler());
  }
  return *book_;
}

QQuickItem* LiverCalculateView::Container() const {
  if (popupParent) return popupParent;
  // Without a popupParent the topmost ancestor is used, so that pop-ups and toasts are not
  // confined to the panel. The cast is needed because the method is const but returns an item that
  // can be changed.
  QQuickItem* top = const_cast<LiverCalculateView*>(this);
  while (top->parentItem()) top = top->parentItem();
  return top;
}

QQuickItem* LiverCalculateView::InputField(LiverParameter parameter) const {
  const auto it = inputs_.find(parameter);
  // Null for a parameter that the current type does not use, and for an input item that has been
  // deleted.
  return it == inputs_.end() ? nullptr : it->second.data();
}

void LiverCalculateView::Toast(const std::string& text, ToastIconType type) {
  Utilities::ToastUtil::AddToastWith(Q(text), type, Container(), 2);
}

void LiverCalculateView::Start() {
  // Runs once, since a second run would subscribe everything twice. Without a UI context it
  // returns before the flag is set, so a later call can still start the panel.
  if (started_ || !UI::UiContext::Of(this)) return;
  started_ = true;
  if (resultRow) resultRow->setHeight(0);
  UI::StyleRounded(typeButton, QString::fromLatin1(kShader), 16, Hex("#242930"));
  UI::StyleRounded(calculateButton, QString::fromLatin1(kShader), 16, Hex("#04856F"));
  QPointer<LiverCalculateView> self(this);
  FormulaBook* book = &Book();
  // The id is read once here, and the loads of this stream keep using it.
  const std::string user = UserId();
  using Load = std::pair<LiverVolumeCalculateType, FormulaLoad>;
  // The subject replays its current value to a new subscriber, which starts the first load.
  // SwitchLatest drops the load of an earlier type: if SLV is still loading when another type is
  // chosen, the late SLV list is not shown. The type travels with its load so that the handler
  // builds the inputs belonging to that list.
  disposable.Add(CalculateTypeSubject.AsObservable()
                     .Map([book, user](LiverVolumeCalculateType type) {
                       return book->Load(user, std::string(Define::TypeCode(type)))
                           .Map([type](const FormulaLoad& load) {
                             return Load{type, load};
                           });
                     })
                     .SwitchLatest()
                     .Subscribe([self](const Load& load) {
                       if (self) self->OnFormulasLoaded(load.first, load.second);
                     }));
  if (QQuickItem* button = UI::FirstButton(typeButton))
    disposable.Add(UI::Clicks(button).Subscribe([self] {
      if (self) self->ShowChooseTypePOP();
    }));
  if (QQuickItem* button = UI::FirstButton(calculateButton))
    disposable.Add(UI::Clicks(button).Subscribe([self] {
      if (self) self->OnClickCalculateBtn();
    }));
}

void LiverCalculateView::OnFormulasLoaded(LiverVolumeCalculateType type, const FormulaLoad& load) {
  // A figure of the previous type's inputs never stands beside the new type.
  ClearResult();
  BuildParameterInputs(type);
  loadFormulaContent(load.list);
}

void LiverCalculateView::BuildParameterInputs(LiverVolumeCalculateType type) {
  // The label changes even when there is no parameter area; only the inputs are then left as they
  // are.
  if (QQuickItem* label = UI::FirstText(typeButton))
    label->setProperty("text", Q(Define::DisplayName(type)));
  const auto& parameters = Define::CalculateTypeParameters(type);
  if (!parameterArea) return;
  // Two inputs fit in one row of 100. A third needs a second row: 100 + 18 + 100 = 218.
  parameterArea->setHeight(parameters.size() > 2 ? 218 : 100);
  for (auto& item : parameterItems_) DestroyItem(item);
  parameterItems_.clear();
  // These entries point into the items just removed. Emptying the map keeps a calculation from
  // reading inputs of the former type.
  inputs_.clear();
  UI::UiContext* context = UI::UiContext::Of(this);
  // Two equal columns with one gap between them: an area 618 wide gives (618 - 18) / 2 = 300 for
  // each input.
  const double width = (parameterArea->width() - kParameterGap) / 2;
  QPointer<LiverCalculateView> self(this);
  for (size_t i = 0; i < parameters.size(); ++i) {
    const LiverParameter parameter = parameters[i];
    QQuickItem* item =
        context->Instantiate(QStringLiteral("Prefab/Components/ParameterItem"), parameterArea);
    if (!item) continue;
    UI::StyleRounded(item, QString::fromLatin1(kShader), 16, Hex("#303640"));
    item->setSize({width, kParameterHeight});
    // With a width of 300 the inputs sit at (0, 0), (318, 0) and (0, 118). Only index 2 moves to
    // the second row, so the layout holds three inputs at most.
    if (i == 2)
      item->setPosition({0, kParameterHeight + kParameterGap});
    else
      item->setPosition({(width + kParameterGap) * static_cast<double>(i), 0});
    const Define::LiverParameterInfo& info = Define::ParameterInfo(parameter);
    if (QQuickItem* name = UI::FindNamed(item, QStringLiteral("name")))
      name->setProperty("text", Q(info.name));
    if (QQuickItem* unit = UI::FindNamed(item, QStringLiteral("unit")))
      unit->setProperty("text", Q(info.unit));
    QQuickItem* input = UI::FindNamed(item, QStringLiteral("input"));
    if (input) {
      inputs_[parameter] = input;
      QPointer<QQuickItem> weakInput(input);
      // Figures are updated while the user types. figures_ is not cleared when the inputs are
      // rebuilt, so a value outlives a change of type. A text for which StoredValueOf gives
      // nothing leaves the last stored value in place.
      disposable.Add(UI::FromSignal(input, "textChanged()").Subscribe([self, weakInput, parameter] {
        if (!self || !weakInput) return;
        if (const auto value = StoredValueOf(Utf8(weakInput->property("text").toString())))
          self->figures_.Of(parameter) = *value;
      }));
    }
    parameterItems_.push_back(item);
  }
}

void LiverCalculateView::loadFormulaContent(FormulaList list) {
  formulas_.Load(std::move(list));
  ShowList();
}

void LiverCalculateView::ShowList() {
  // The rows are rebuilt from scratch because their handlers capture a fixed index; a row kept
  // after a removal would act on the wrong formula.
  for (auto& item : formulaScriptList_) DestroyItem(item);
  formulaScriptList_.clear();
  DestroyItem(addRow_);
  addRow_ = nullptr;
  if (!formulaArea) return;
  // The height is set before the area check would matter to the rows: it covers the whole list,
  // including what formulas_ counts for it.
  formulaArea->setHeight(formulas_.ListHeight());
  UI::UiContext* context = UI::UiContext::Of(this);
  QPointer<LiverCalculateView> self(this);
  const FormulaList& models = formulas_.formulaModels();
  for (int i = 0; i < static_cast<int>(models.size()); ++i) {
    auto* item = qobject_cast<FormulaItemScript*>(
        context->Instantiate(QStringLiteral("Prefab/Components/FormulaItem"), formulaArea));
    if (!item) continue;
    if (formulas_.ReadOnly()) item->HideEditButton();
    item->ItemIndex = i;
    item->SetText(Q(models[static_cast<size_t>(i)].formula.value_or("")));
    item->SetEditing(false);
    item->setPosition({0, FormulaListState::kRowHeight * i});
    item->setWidth(formulaArea->width());
    // The choice lives in formulas_, not in the row, so the border has to be drawn again after
    // each rebuild.
    if (i == formulas_.chooseIndex()) item->ShowBorderLine();
    connect(item, &FormulaItemScript::tapped, this, [self, i] {
      if (self) self->SelectFormula(i);
    });
    QPointer<FormulaItemScript> weak(item);
    connect(item, &FormulaItemScript::editClicked, this, [self, weak, i] {
      // The text is taken from the row at the moment of the click, and the index from the time the
      // row was built.
      if (self && weak) self->ShowFormulaMangePOP(weak->Text(), i);
    });
    connect(item, &FormulaItemScript::editEnded, this, [self, i] {
      if (self) self->CommitEdit(i);
    });
    formulaScriptList_.push_back(item);
  }
  // Passing the count places the add row directly below the last formula, as the formulas take
  // positions 0 to count - 1.
  if (formulas_.ShowsAddRow()) createAddFormulamodels(formulas_.Count());
  emit formulasShown();
}

void LiverCalculateView::createAddFormulamodels(int formulaCount) {
  UI::UiContext* context = UI::UiContext::Of(this);
  auto* row = qobject_cast<AddFormulaItem*>(
      context->Instantiate(QStringLiteral("Prefab/Components/AddFormulaItem"), formulaArea));
  if (!row) return;
  UI::StyleRounded(row->background, QString::fromLatin1(kShader), 16, Hex("#303640"));
  row->setPosition({0, FormulaListState::kRowHeight * formulaCount});
  row->setWidth(formulaArea->width());
  row->SetLabel(Q(formulas_.AddRowLabel()));
  // The row starts as a plain label; a tap opens it for typing, and the end of the edit leads to
  // CommitAdd().
  if (row->input) row->input->setVisible(false);
  QPointer<LiverCalculateView> self(this);
  connect(row, &AddFormulaItem::tapped, row, &AddFormulaItem::Open);
  connect(row, &AddFormulaItem::editEnded, this, [self] {
    if (self) self->CommitAdd();
  });
  addRow_ = row;
}

void LiverCalculateView::SelectFormula(int k) {
  // Read before Select(), which replaces it. If Select() refuses k, both borders stay as they are.
  const int previous = formulas_.chooseIndex();
  if (!formulas_.Select(k)) return;
  if (previous >= 0 && previous < static_cast<int>(formulaScriptList_.size()) &&
      formulaScriptList_[static_cast<size_t>(previous)])
    formulaScriptList_[static_cast<size_t>(previous)]->HiddenBorderLine();
  if (auto& item = formulaScriptList_[static_cast<size_t>(k)]) item->ShowBorderLine();
}

void LiverCalculateView::ShowFormulaMangePOP(const QString& formulaStr, int index) {
  // The index comes from a row's click and is checked before it is used to look up the formula.
  if (index < 0 || index >= formulas_.Count()) return;
  const bool isDefault = formulas_.formulaModels()[static_cast<size_t>(index)].isDefault == 1;
  QPointer<LiverCalculateView> self(this);
  LiverCalculatePopView::ShowFormulaManagePOP(
      Container(), formulaStr, isDefault, index,
      [self](int i) {
        if (self) self->EditFormula(i);
      },
      [self](int i) {
        if (self) self->DeleteFormula(i);
      });
}

void LiverCalculateView::EditFormula(int index) {
  // The pop-up calls back some time after it was opened, when the list may be shorter, so the
  // index is checked again. This only opens the row for typing; CommitEdit() takes over when the
  // edit ends.
  if (index < 0 || index >= static_cast<int>(formulaScriptList_.size())) return;
  if (auto& item = formulaScriptList_[static_cast<size_t>(index)]) item->SetEditing(true);
}

void LiverCalculateView::CommitEdit(int index) {
  if (index < 0 || index >= static_cast<int>(formulaScriptList_.size())) return;
  FormulaItemScript* item = formulaScriptList_[static_cast<size_t>(index)];
  // One edit can report its end more than once. Editing is switched off just below, so a repeated
  // report stops here and the change is sent once.
  if (!item || !item->Editing()) return;
  item->SetEditing(false);
  // A copy is changed, so formulas_ keeps the former text until the update has succeeded.
  FormulaList models = formulas_.formulaModels();
  const QString former = Q(models[static_cast<size_t>(index)].formula.value_or(""));
  const QString text = item->Text();
  // An empty or unchanged text sends nothing; the row gets its former text back, so an emptied
  // formula is not deleted this way.
  if (text.isEmpty() || text == former) {
    item->SetText(former);
    return;
  }
  models[static_cast<size_t>(index)].formula = Utf8(text);
  // The type is remembered because the answer may come after the user has switched to another one.
  const std::string code = TypeCodeNow();
  QPointer<LiverCalculateView> self(this);
  QPointer<FormulaItemScript> weak(item);
  calls_.Add(Book()
                 .Update(UserId(), code, models)
                 .Subscribe([self, weak, former, code](const FormulaOutcome<FormulaList>& outcome) {
                   if (!self) return;
                   if (outcome.Succeeded()) {
                     // The returned list replaces the shown one only if its type is still current;
                     // otherwise it would appear under the wrong type.
                     if (code == self->TypeCodeNow()) self->loadFormulaContent(*outcome.value);
                     return;
                   }
                   self->Toast(kEditFailed, ToastIconType::Error);
                   // The row may have been replaced by a rebuild in the meantime, and then there
                   // is no text to put back.
                   if (weak) weak->SetText(former);
                 }));
}

void LiverCalculateView::CommitAdd() {
  // The input reports the end of an edit again when it hides.
  if (!addRow_ || !addRow_->IsOpen()) return;
  // Close() ends the edit and hands over the text in one step. It has to come before the empty
  // check, so that an empty entry closes the row as well.
  const QString text = addRow_->Close();
  if (text.isEmpty()) return;
  const std::string code = TypeCodeNow();
  QPointer<LiverCalculateView> self(this);
  calls_.Add(Book()
                 .Add(UserId(), code, Utf8(text))
                 .Subscribe([self, code](const FormulaOutcome<Formula>& outcome) {
                   if (!self) return;
                   if (!outcome.Succeeded()) {
                     // The message that came with the outcome is preferred; the fixed text stands
                     // in when it is empty.
                     self->Toast(
                         outcome.message.empty() ? std::string("添加公式失败") : outcome.message,
                         ToastIconType::Error);
                     return;
                   }
                   // The add itself has succeeded. Only the display is skipped, since the list on
                   // screen now belongs to another type.
                   if (code != self->TypeCodeNow()) return;
                   self->formulas_.Append(*outcome.value);
                   self->ShowList();
                 }));
}

void LiverCalculateView::DeleteFormula(int index) {
  if (index < 0 || index >= formulas_.Count()) return;
  // The id is taken before the question is asked, because the index may mean another formula by
  // the time the user confirms.
  const std::string id = formulas_.formulaModels()[static_cast<size_t>(index)].id.value_or("");
  QPointer<LiverCalculateView> self(this);
  Utilities::AlertUtil::CreatAlertWith(
      QStringLiteral("确认删除该公式"), QStringLiteral("删除"), QStringLiteral("取消"), Container(),
      [self, id] {
        if (!self) return;
        // The view holds the call, not the alert, so the deletion does not depend on how long the
        // alert lives.
        self->calls_.Add(
            self->Book().Delete(id).Subscribe([self, id](const FormulaOutcome<Rx::Unit>& outcome) {
              if (!self) return;
              if (!outcome.Succeeded()) {
                self->Toast(kDeleteFailed, ToastIconType::Error);
                return;
              }
              // The list may have changed since the question: the record goes by its id.
              const FormulaList& models = self->formulas_.formulaModels();
              for (size_t i = 0; i < models.size(); ++i) {
                // If the formula was at index 2 when the question came up and is now at index 1,
                // the id still finds it. If the list of another type is shown by then, nothing may
                // match and the rows stay.
                if (models[i].id == id) {
                  self->formulas_.RemoveAt(static_cast<int>(i));
                  self->ShowList();
                  // RemoveAt() has changed the list that `models` refers to, so the loop must not
                  // go on.
                  break;
                }
              }
              self->Toast(kDeleted, ToastIconType::Success);
            }));
      },
      nullptr);
}

void LiverCalculateView::ShowChooseTypePOP() {
  QPointer<LiverCalculateView> self(this);
  // The enum value serves as the row index, and TypeFromIndex() turns the chosen row back into a
  // type.
  LiverCalculatePopView::ShowCalculateTypePOP(Container(), static_cast<int>(calculateType()),
                                              [self](int index) {
                                                if (!self) return;
                                                const auto type = Define::TypeFromIndex(index);
                                                if (!type) return;
                                                // The choice is reset before the type is emitted,
                                                // because the load that follows rebuilds the rows
                                                // and draws the border from this choice.
                                                self->formulas_.ChooseFirst();
                                                self->setCalculateType(*type);
                                              });
}

void LiverCalculateView::OnClickCalculateBtn() {
  std::map<LiverParameter, std::string> texts;
  // The texts are read from the fields at the click, for the inputs of the current type only. They
  // go to the calculation together with the stored figures and the chosen formula.
  for (const auto& [parameter, input] : inputs_)
    if (input) texts[parameter] = Utf8(input->property("text").toString());
  ShowResult(CalculateLiverVolume(calculateType(), texts, figures_, formulas_.calculateFormula()));
}

void LiverCalculateView::ClearResult() {
  resultText_.clear();
  // Must go back to false along with the height, or ShowResult() would take the row for open and
  // leave it at height 0.
  resultShown_ = false;
  if (resultRow) {
    resultRow->setHeight(0);
    if (QQuickItem* value = UI::FindNamed(resultRow, QStringLiteral("value")))
      value->setProperty("text", QString());
  }
  emit resultChanged();
}

void LiverCalculateView::ShowResult(const CalculationResult& result) {
  resultText_ = Q(result.text);
  if (resultRow) {
    if (QQuickItem* value = UI::FindNamed(resultRow, QStringLiteral("value")))
      value->setProperty("text", resultText_);
  }
  emit resultChanged();
  // The text is already set and announced here, even for a failed calculation. An error adds a
  // toast and does not open a closed row, while a row opened earlier stays open.
  if (result.error) {
    Toast(*result.error, ToastIconType::Error);
    return;
  }
  // The height is set only for the first success after a ClearResult(); later results just replace
  // the text.
  if (!resultShown_ && resultRow) {
    resultShown_ = true;
    resultRow->setHeight(kResultHeight);
  }
}

}  // namespace Orvanta::LiverCalculate
