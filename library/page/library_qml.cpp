/*
 * Registers the library's pages, list components and cell under one QML module, version 1.0. C++
 * classes are registered by type, views written in QML by the location of their file. This has to
 * run before any QML that imports the module is loaded.
 */
#include "library/page/library_qml.h"

#include <QQmlEngine>

#include "library/page/folder_detail.h"
#include "library/page/home_page.h"
#include "library/page/input_field_submit.h"
#include "library/page/mode_item_cell.h"
#include "library/page/mode_manage.h"
#include "library/page/model_list.h"
#include "library/page/search_model.h"
#include "library/page/study_scroll.h"

namespace Orvanta::Panel {

void RegisterLibraryQmlTypes() {
  // Makes repeated calls harmless. It is a plain bool, so the calls belong on one thread.
  static bool done = false;
  if (done) return;
  done = true;
  const char* uri = "Orvanta.Library";
  // The string is the name QML code uses; changing it breaks the files that refer to it, whatever
  // the class is called.
  qmlRegisterType<ModelList>(uri, 1, 0, "ModelList");
  qmlRegisterType<FolderDetail>(uri, 1, 0, "FolderDetail");
  qmlRegisterType<HomePage>(uri, 1, 0, "HomePage");
  qmlRegisterType<SearchModel>(uri, 1, 0, "SearchModel");
  qmlRegisterType<ModeManage>(uri, 1, 0, "ModeManage");
  qmlRegisterType<Component::ModelScroll>(uri, 1, 0, "ModelScroll");
  qmlRegisterType<Component::FolderList>(uri, 1, 0, "FolderList");
  qmlRegisterType<Component::SearchResultList>(uri, 1, 0, "SearchResultList");
  qmlRegisterType<Component::ManageList>(uri, 1, 0, "ManageList");
  qmlRegisterType<Component::InputFieldSubmit>(uri, 1, 0, "InputFieldSubmit");
  qmlRegisterType<Model::ModeItemCell>(uri, 1, 0, "ModeItemCell");
  // The two tab pages, for the root page's tabs.
  qmlRegisterType(QUrl(QStringLiteral("qrc:/Orvanta/Prefab/ModelList.qml")), uri, 1, 0,
                  "ModelListTab");
  // The type name differs from the file name here, so both have to be kept in step by hand.
  qmlRegisterType(QUrl(QStringLiteral("qrc:/Orvanta/Prefab/Mine.qml")), uri, 1, 0, "MineTab");
  // One name serves as file and type: "StudyCell" loads Components/StudyCell.qml and is registered
  // as StudyCell.
  for (const char* name : {"StudyCell", "EmptyState", "IconButton"})
    qmlRegisterType(QUrl(QStringLiteral("qrc:/Orvanta/Prefab/Components/%1.qml").arg(name)), uri, 1,
                    0, name);
}

}  // namespace Orvanta::Panel
