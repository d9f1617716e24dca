/*
 * Loads the signed-in user's studies, keeps the liver and orthopaedic ones, and shows the panel of
 * the chosen one inside panelArea. Starting the page requests the list; its answer sorts the
 * studies and opens the first, and openStudy replaces the old panel by a new one. A liver panel is
 * started directly, while an orthopaedic one waits for a second request that fills it. Both
 * requests share loading_, so a newer choice displaces the request before it.
 */
#include "calc/page/calc_host.h"

#include <algorithm>

#include "calc/page/liver_calculate_view.h"
#include "calc/page/orthopedics_info.h"
#include "core/log/log.h"
#include "core/record/json.h"
#include "net/network_link.h"
#include "net/service_call.h"
#include "net/url_encode.h"
#include "ui/alerts/toast_util.h"
#include "ui/nav/ui_context.h"

namespace Orvanta::LiverCalculate {
namespace {

// One user id for all hosts, kept in a function-local static so that it can be set before a page
// exists.
std::string& HostUser() {
  static std::string user;
  return user;
}

// A plan counts as absent when the field is missing, is an empty string, or holds the text "null",
// which would otherwise go to the JSON reader.
bool IsEmptyPlan(const std::optional<std::string>& text) {
  return !text || text->empty() || *text == "null";
}

}  // namespace

void CalcHost::SetUser(std::string userId) {
  HostUser() = std::move(userId);
}

// Prefers the parent of the page's node, and falls back to the node itself when it has no parent;
// the result is null when there is no node.
QQuickItem* CalcHost::Container() const {
  if (gameNode() && gameNode()->parentItem()) return gameNode()->parentItem();
  return gameNode();
}

QStringList CalcHost::StudyNames() const {
  QStringList names;
  for (const DOs::ModelInfo& study : studies_) {
    // The display name wins, then the study name, then "-". Only a missing value falls through: a
    // display name that is present but empty is used as it is.
    QString name =
        QString::fromStdString(study.displayName.value_or(study.studyName.value_or("-")));
    names << name;
  }
  return names;
}

void CalcHost::SetStatus(const QString& text) {
  status_ = text;
  emit statusChanged();
}

void CalcHost::OnStart(bool animated) {
  BasePanel::OnStart(animated);
  LoadStudies();
}

void CalcHost::LoadStudies() {
  UI::UiContext* context = Context();
  // Without a context there is no scheduler to deliver the answer on, so nothing is requested and
  // the status stays unchanged.
  if (!context) return;
  SetStatus(QStringLiteral("加载中…"));
  const std::string url =
      Define::NetworkLink::GetModelList() + Common::QueryString({{"UserID", HostUser()},
                                                                 {"pageSize", "100"},
                                                                 {"pageNum", "1"},
                                                                 {"IsUp2Down", "False"},
                                                                 {"StudyType", "-1"},
                                                                 {"isDefault", "1"}});
  // The answer can arrive after the page is gone; the guarded pointer then reads null and the
  // callback returns at once.
  QPointer<CalcHost> self(this);
  loading_.Set(Define::ServiceGet<DOs::ModelDataInfo>(url, context->Scheduler())
                   .Subscribe([self](const Define::ObservableResponse<DOs::ModelDataInfo>& r) {
                     if (!self) return;
                     if (!r.IsSuccess() || !r.data) {
                       // On failure the service's message takes the place of the loading text, and
                       // the studies already held stay as they are.
                       self->SetStatus(QString::fromStdString(r.message));
                       return;
                     }
                     self->studies_.clear();
                     for (const DOs::ModelListInfo& entry : r.data->studyList) {
                       const int type = entry.arStudies.studyType;
                       // Other study types have no panel here. openStudy relies on this filter,
                       // since it treats whatever is not a liver study as orthopaedic.
                       if (type == kLiverStudy || type == kOrthopaedicStudy)
                         self->studies_.push_back(entry.arStudies);
                     }
                     // Liver studies first, then orthopaedic ones, the sample study last.
                     std::stable_sort(self->studies_.begin(), self->studies_.end(),
                                      [](const DOs::ModelInfo& a, const DOs::ModelInfo& b) {
                                        const auto rank = [](const DOs::ModelInfo& s) {
                                          // With isdefault 0 or 1 the ranks are 0 for a liver
                                          // study, 1 for an orthopaedic one, 2 for a liver sample
                                          // and 3 for an orthopaedic sample. The stable sort keeps
                                          // the service's order within a rank.
                                          return s.isdefault * 2 +
                                                 (s.studyType == kLiverStudy ? 0 : 1);
                                        };
                                        return rank(a) < rank(b);
                                      });
                     self->SetStatus(QString());
                     emit self->studiesChanged();
                     // studiesChanged goes out first, so the tabs exist before currentStudyChanged
                     // selects one of them.
                     if (!self->studies_.empty()) self->openStudy(0);
                   }));
}

// The panel keeps the area's size (the tabs above may wrap onto more rows later).
void CalcHost::FollowArea(QQuickItem* panel) {
  // The change signals report only later resizes, so the present size has to be copied once by
  // hand.
  panel->setSize(panelArea->size());
  QPointer<QQuickItem> weak(panel);
  QPointer<QQuickItem> area(panelArea);
  const auto follow = [weak, area] {
    if (weak && area) weak->setSize(area->size());
  };
  // The panel is the context object of both connections, so they end when it is destroyed. The
  // guarded pointers cover either item going away first.
  connect(panelArea, &QQuickItem::widthChanged, panel, follow);
  connect(panelArea, &QQuickItem::heightChanged, panel, follow);
}

// Hides and detaches the old panel at once, because deleteLater destroys it only when control is
// back in the event loop; until then it would still be drawn under the new panel.
void CalcHost::ClearPanel() {
  for (QQuickItem* panel : {static_cast<QQuickItem*>(liver_), static_cast<QQuickItem*>(ortho_)}) {
    if (!panel) continue;
    panel->setVisible(false);
    panel->setParentItem(nullptr);
    panel->deleteLater();
  }
  // The guarded pointers would keep pointing at the old panels until the deferred deletion, so
  // they are cleared by hand.
  liver_ = nullptr;
  ortho_ = nullptr;
}

void CalcHost::openStudy(int index) {
  // An index out of range, such as the -1 of a search that found nothing, leaves the present study
  // and panel in place.
  if (index < 0 || index >= static_cast<int>(studies_.size())) return;
  current_ = index;
  emit currentStudyChanged();
  ClearPanel();
  // Drops a tissue request still running for the previous study, so that its late answer cannot
  // fill the panel opened next.
  loading_.Set(Rx::Subscription());
  const DOs::ModelInfo& study = studies_[static_cast<size_t>(index)];
  if (study.studyType == kLiverStudy)
    ShowLiver(study);
  else
    ShowOrthopaedic(study);
}

void CalcHost::ShowLiver(const DOs::ModelInfo& study) {
  UI::UiContext* context = Context();
  if (!context || !panelArea) return;
  // The cast gives null when the template yields no item or one of another type; the area then
  // stays empty and panelReady is not emitted.
  liver_ = qobject_cast<LiverCalculateView*>(
      context->Instantiate(QStringLiteral("Prefab/LiverCalculate"), panelArea));
  if (!liver_) return;
  FollowArea(liver_);
  liver_->popupParent = Container();
  liver_->SetUserId(HostUser());
  if (study.isdefault == 1) liver_->ShowTestState();
  QPointer<CalcHost> self(this);
  // Connected before Start, so that formulas shown during the start are reported too. The user id,
  // pop-up parent and sample state are likewise set beforehand.
  connect(liver_, &LiverCalculateView::formulasShown, this, [self] {
    if (self) emit self->panelReady();
  });
  liver_->Start();
}

void CalcHost::ShowOrthopaedic(const DOs::ModelInfo& study) {
  UI::UiContext* context = Context();
  if (!context || !panelArea) return;
  ortho_ = qobject_cast<Panel::Component::OrthopedicsInfo*>(
      context->Instantiate(QStringLiteral("Prefab/OrthopedicsInfo"), panelArea));
  if (!ortho_) return;
  FollowArea(ortho_);
  // A study without a GUID passes an empty path segment.
  const std::string url =
      Common::AppendPathSegment(Define::NetworkLink::GetFileInfo(), study.arStudyGUID.value_or(""));
  QPointer<CalcHost> self(this);
  loading_.Set(Define::ServiceGet<DOs::TissueFileInfo>(url, context->Scheduler())
                   .Subscribe([self](const Define::ObservableResponse<DOs::TissueFileInfo>& r) {
                     if (!self) return;
                     if (!r.IsSuccess() || !r.data) {
                       // The panel stays open but unfilled after a failure; the toast carries the
                       // service's message and panelReady is not emitted.
                       Utilities::ToastUtil::AddToastWith(QString::fromStdString(r.message),
                                                          Utilities::ToastIconType::Error,
                                                          self->Container(), 2);
                       return;
                     }
                     self->FillOrthopaedic(*r.data);
                   }));
}

void CalcHost::FillOrthopaedic(const DOs::TissueFileInfo& info) {
  // The panel may have been destroyed between request and answer.
  if (!ortho_) return;
  std::vector<DOs::TissueFileDescriptor> prostheses;
  // Only descriptors of group type 5 reach the prosthesis list; the record's other files are
  // skipped.
  for (const DOs::TissueFileDescriptor& descriptor : info.modelFileInfoList)
    if (descriptor.groupType == 5) prostheses.push_back(descriptor);
  ortho_->LoadProsthesisList(prostheses);
  if (IsEmptyPlan(info.generateInfo)) {
    if (info.surgeryType == 0) ortho_->SetIsKneeModel(true);
  } else {
    // surgeryType decides which record the plan text is read as: 0 is a hip plan, any other value
    // a knee plan. An unreadable plan is only logged, so the prosthesis list loaded above stays
    // and panelReady still goes out.
    try {
      if (info.surgeryType != 0)
        ortho_->LoadKneeParametersInfo(Json::FromJson<DOs::KneeGenerateInfo>(*info.generateInfo));
      else
        ortho_->LoadHipParametersInfo(Json::FromJson<DOs::HipGenerateInfo>(*info.generateInfo));
    } catch (const std::exception& error) {
      Log::Error(std::string("the plan of the study cannot be read: ") + error.what());
    }
  }
  emit panelReady();
}

}  // namespace Orvanta::LiverCalculate
