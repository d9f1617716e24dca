/*
 * Pages that show the widgets and dialogs with sample data. The pages find their items by name in
 * their own view and wire them up in OnStart, while the dialog page opens its dialogs from methods
 * that QML can call. Dialogs and toasts go into the page's parent item, or into an area the page
 * names, and callbacks that run later hold weak pointers to what they touch. The two functions at
 * the end register the page types with QML and with the route manager.
 */
#include "ui/gallery/gallery_pages.h"

#include <QQmlEngine>
#include <chrono>
#include <functional>

#include "ui/alerts/alert_content.h"
#include "ui/alerts/alert_util.h"
#include "ui/alerts/toast_util.h"
#include "ui/bars/select_tabbar.h"
#include "ui/bars/tab_bar_controller.h"
#include "ui/list/scroll_gride_vertical.h"
#include "ui/nav/navigator.h"
#include "ui/nav/route_manager.h"
#include "ui/nav/signal_stream.h"
#include "ui/nav/ui_context.h"
#include "ui/nav/view_query.h"
#include "ui/widgets/color_util.h"
#include "ui/widgets/init_label_flow.h"

namespace Orvanta::Gallery {
namespace {

// Visits the item before its children, depth first, and follows the visual tree, so objects that
// are not items are not reached.
void Walk(QQuickItem* item, const std::function<void(QQuickItem*)>& visit) {
  if (!item) return;
  visit(item);
  for (QQuickItem* child : item->childItems()) Walk(child, visit);
}

}  // namespace

QQuickItem* GalleryPage::Named(const QString& name) const {
  return UI::FindNamed(gameNode(), name);
}

// Walks the view as it is at the time of the call, so a button added later gets no action.
std::vector<Rx::Observable<RouteAction>> GalleryPage::GenerateMutexRouteActions() {
  std::vector<Rx::Observable<RouteAction>> actions;
  QPointer<GalleryPage> self(this);
  Walk(gameNode(), [&](QQuickItem* item) {
    const QString route = item->property("route").toString();
    // An item without a "route" property yields an empty string here and is passed over.
    if (route.isEmpty() || !UI::IsButton(item)) return;
    // A click only produces the action; the push happens when the receiver of the stream runs it.
    // The page may be gone by then, hence the check of self inside.
    actions.push_back(UI::Clicks(item).Map([self, route](const Rx::Unit&) -> RouteAction {
      return [self, route] {
        if (self && self->navigator()) self->navigator()->PushNamed(route);
      };
    }));
  });
  return actions;
}

void GalleryBars::OnStart(bool animated) {
  GalleryPage::OnStart(animated);
  // The cast gives null both for a missing item and for one of another type, and then this part of
  // the page stays unwired.
  if (auto* strip = qobject_cast<UI::SelectTabbar*>(Named("departments"))) {
    std::vector<DOs::DepartmentInfo> list;
    int i = 0;
    // Values in braces are evaluated from left to right, so the first and third get the same
    // number before i grows: 骨科 gets "2" for both. The third comes back as the type in ClickTab.
    for (const char* name : {"全部", "肝胆外科", "骨科", "泌尿外科", "胸外科", "神经外科"})
      list.push_back({std::to_string(i), name, std::to_string(i++)});
    strip->ShowSelectTab(list);
    // The toast names the department and shows below the strip, not over it.
    QPointer<QQuickItem> area = Named("toastArea");
    // The list is captured by value because the local one ends with OnStart, long before a click.
    strip->ClickTab = [area, list](const QString& type) {
      if (!area) return;
      for (const auto& department : list)
        if (QString::fromStdString(department.type.value_or("")) == type)
          Utilities::ToastUtil::AddToastWith(QString::fromStdString(department.name.value_or("")),
                                             Utilities::ToastIconType::Success, area, 2);
    };
  }
  // If the tabs are already built this starts their pages; if not, the controller keeps the
  // navigator until its own Start.
  if (auto* tabs = qobject_cast<UI::TabBarController*>(Named("tabs")))
    tabs->SetNavigator(navigator());
}

// Emits the buttons' own clicked signals instead of setting an index, so the click handlers do the
// selecting. With fewer than two buttons or tabs, that half does nothing.
void GalleryBars::SelectSecond() {
  if (auto* strip = qobject_cast<UI::SelectTabbar*>(Named("departments"))) {
    const auto buttons = strip->Buttons();
    if (buttons.size() > 1) QMetaObject::invokeMethod(buttons[1], "clicked");
  }
  if (auto* tabs = qobject_cast<UI::TabBarController*>(Named("tabs"))) {
    if (tabs->BottomItems().size() > 1)
      QMetaObject::invokeMethod(tabs->BottomItems()[1]->ItemButton(), "clicked");
  }
}

void GalleryList::OnStart(bool animated) {
  GalleryPage::OnStart(animated);
  auto* list = qobject_cast<Common::ScrollGrideVertical*>(Named("list"));
  if (!list) return;
  list->TableAddRefresh = true;
  list->TableAddLoading = true;
  // The texts are worked out from the index alone, so a view that is reused for another row is
  // filled correctly again. Index 0 is shown as 01.
  list->AddCellListener([](Common::ScrollTableCell* cell) {
    QQuickItem* view = cell->View();
    const int i = cell->Index();
    if (QQuickItem* title = UI::FindNamed(view, "title"))
      title->setProperty("text", QStringLiteral("示例病例 %1").arg(i + 1, 2, 10, QChar('0')));
    // Index 11 gives 肺结节 (11 % 3 is 2), month 03 (1 + 11 % 9) and day 11 (11 % 10 is 1). The month
    // stays within 1 to 9 and the last digit of the day within 0 to 9, which the fixed digits in
    // the pattern rely on.
    if (QQuickItem* detail = UI::FindNamed(view, "detail"))
      detail->setProperty("text", QStringLiteral("%1 · 2024-0%2-1%3")
                                      .arg(i % 3 == 0   ? "肝脏 CT 重建"
                                           : i % 3 == 1 ? "髋关节"
                                                        : "肺结节")
                                      .arg(1 + i % 9)
                                      .arg(i % 10));
  });
  QPointer<QQuickItem> view = gameNode();
  QPointer<Common::ScrollGrideVertical> weak(list);
  list->CellClick = [view](int index) {
    if (view)
      Utilities::ToastUtil::AddToastWith(QStringLiteral("打开第 %1 行").arg(index + 1),
                                         Utilities::ToastIconType::Success, view->parentItem(), 2);
  };
  // Stand-ins for the owner's reload and next page: done after 1.2 s.
  Rx::Scheduler& scheduler = Context()->Scheduler();
  // The list may be gone when the delay ends, so the delayed call checks the weak pointer and the
  // timer is held in the page's subscriptions.
  list->ScrollRefData = [this, weak, &scheduler] {
    Subscriptions().Add(scheduler.Schedule(std::chrono::milliseconds(1200), [weak] {
      if (weak) weak->EndRefresh();
    }));
  };
  list->ScrollLoadData = [this, weak, &scheduler] {
    Subscriptions().Add(scheduler.Schedule(std::chrono::milliseconds(1200), [weak] {
      if (!weak) return;
      weak->EndLoading();
      // Adds ten rows to what the list has now: from 40 it goes to 50. Loading is ended first.
      weak->setCellCount(weak->allRow() + 10);
    }));
  };
  // Set last, so that the listener and the callbacks are in place before there are rows to fill.
  list->setCellCount(40);
}

void GalleryList::ShowRefreshing() {
  auto* list = qobject_cast<Common::ScrollGrideVertical*>(Named("list"));
  if (!list || !list->ScrollRect()) return;
  list->ScrollRect()->ShowRef(true);
}

void GalleryDialogs::toast(int kind) {
  static const char* texts[] = {"保存成功", "当前网络不通畅,请检查你的网络", "请输入正确的手机号"};
  // The number picks both the text and the icon, so the texts must stay in the order of
  // ToastIconType. Values outside are pulled in: -1 becomes 0 and 7 becomes 2. A further text
  // needs a higher upper bound.
  kind = std::clamp(kind, 0, 2);
  Utilities::ToastUtil::AddToastWith(QString::fromUtf8(texts[kind]), Utilities::ToastIconType(kind),
                                     gameNode()->parentItem(), 2);
}

void GalleryDialogs::alert() {
  // Held weakly because the answer comes later, when the container may no longer exist.
  QPointer<QQuickItem> container = gameNode()->parentItem();
  Utilities::AlertUtil::CreatAlertWith(
      "模型尚未保存，确定退出吗？", "退出", "取消", container,
      [container] {
        Utilities::ToastUtil::AddToastWith("已退出", Utilities::ToastIconType::Success, container,
                                           2);
      },
      nullptr);
}

void GalleryDialogs::progress() {
  auto* dialog = qobject_cast<UI::ProgressAlertContent*>(
      Utilities::AlertUtil::CreateProgressAlert("模型加载 0%", gameNode()->parentItem()));
  if (!dialog) return;
  // The bar and the label are set separately, so the 0.4 and the 40% must be changed together.
  dialog->SetProgress(0.4);
  UI::SetFirstText(dialog, "模型加载 40%");
  if (QQuickItem* cancel = UI::FirstButton(dialog->CancelObject())) {
    QPointer<QQuickItem> weak(dialog);
    Subscriptions().Add(UI::Clicks(cancel).Subscribe([weak](const Rx::Unit&) {
      if (weak) Utilities::AlertUtil::Destroy(weak);
    }));
  }
}

void GalleryDialogs::downloadShare() {
  QPointer<QQuickItem> container = gameNode()->parentItem();
  Utilities::AlertUtil::CreateDownLoadShareAlert(
      container, [container](const QRectF&, QQuickItem* dialog) {
        // The callback closes the dialog itself and then shows the toast in the container, which
        // outlives the dialog.
        Utilities::AlertUtil::Destroy(dialog);
        Utilities::ToastUtil::AddToastWith("下载成功，请打开相册查看",
                                           Utilities::ToastIconType::Success, container, 2);
      });
}

void GalleryDialogs::closeDialogs() {
  QQuickItem* container = gameNode()->parentItem();
  // childItems returns a list of its own, so destroying children does not disturb the loop. The
  // classes are matched by their full names as text, so renaming one, or its namespace, means
  // changing the string here as well.
  for (QQuickItem* child : container->childItems()) {
    if (child->inherits("Orvanta::UI::AlertContent") ||
        child->inherits("Orvanta::UI::ProgressAlertContent") ||
        child->inherits("Orvanta::Utilities::DownLoadShare") ||
        child->inherits("Orvanta::UI::ToastContent"))
      Utilities::AlertUtil::Destroy(child);
  }
}

void GalleryLinks::OnStart(bool animated) {
  GalleryPage::OnStart(animated);
  // Inputs and lines belong together by position, so both lists must keep the same order.
  QList<QQuickItem*> inputs{Named("phone"), Named("password")};
  QList<QQuickItem*> lines{Named("phoneLine"), Named("passwordLine")};
  AddInputLigihtEvent(inputs, lines, Utilities::ColorUtil::GetColorWithHeaxStr(u"#BDC4CE"));
}

void GalleryLinks::linkTapped(const QString& target) {
  Utilities::ToastUtil::AddToastWith("打开 " + target, Utilities::ToastIconType::Success,
                                     gameNode()->parentItem(), 2);
}

void GalleryWidgets::OnStart(bool animated) {
  GalleryPage::OnStart(animated);
  if (QQuickItem* flow = Named("flow")) {
    UI::LabelFlowOrigin origin(30, 30, 0, 20, 20, 0, 1);
    UI::OriginInfo info(26, UI::FontStyle::Normal, QSizeF(56, 64), QString(),
                        "Gallery/LabelButton");
    UI::InitLabelFlow::Instance().LabelFlowShow(
        origin, {"肝癌", "肺结节", "髋关节置换", "膝关节", "肾肿瘤", "胰腺", "冠脉 CTA"}, flow,
        info);
  }
}

// Has to run before any QML that imports this module is loaded; main does so before it loads
// Main.qml.
void RegisterGalleryTypes() {
  constexpr const char* uri = "Orvanta.Gallery";
  qmlRegisterType<GalleryHome>(uri, 1, 0, "GalleryHome");
  qmlRegisterType<GalleryBars>(uri, 1, 0, "GalleryBars");
  qmlRegisterType<GalleryList>(uri, 1, 0, "GalleryList");
  qmlRegisterType<GalleryDialogs>(uri, 1, 0, "GalleryDialogs");
  qmlRegisterType<GalleryLinks>(uri, 1, 0, "GalleryLinks");
  qmlRegisterType<GalleryWidgets>(uri, 1, 0, "GalleryWidgets");
  qmlRegisterType<GalleryPage>(uri, 1, 0, "GalleryPage");
}

// Pages are pushed by names such as GalleryBars, the class name, and not by the strings given
// here, such as Gallery/Bars.
void RegisterGalleryRoutes() {
  auto& routes = Utilities::RouteManager::Shared();
  routes.Register<GalleryHome>("Gallery/Home");
  routes.Register<GalleryBars>("Gallery/Bars");
  routes.Register<GalleryList>("Gallery/List");
  routes.Register<GalleryDialogs>("Gallery/Dialogs");
  routes.Register<GalleryLinks>("Gallery/Links");
  routes.Register<GalleryWidgets>("Gallery/Widgets");
  routes.Register<GalleryPage>("Gallery/TabPage");
}

}  // namespace Orvanta::Gallery
