// Every view template of the UI framework loads, shows and renders without a single
// QML warning (the message trap fails the test on any).
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QImage>
#include <QQuickWindow>

#include "ui/nav/template_path.h"
#include "ui/test/ui_test_support.h"

namespace Orvanta::UI {
namespace {

QStringList TemplatePaths() {
  QStringList paths;
  QDirIterator it(QStringLiteral(":/Orvanta"), {QStringLiteral("*.qml")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QString file = it.next();
    file.remove(0, QStringLiteral(":/Orvanta/").size());
    file.chop(4);
    paths << file;
  }
  paths.sort();
  return paths;
}

TEST(UiTemplatesTest, EveryTemplateLoadsAndRendersWithoutWarnings) {
  Testing::EnsureApp();
  const QStringList paths = TemplatePaths();
  // The ones the framework names must be among them.
  for (const char* named :
       {"Prefab/Toast", "Prefab/AlertContent", "Prefab/ProgressAlert", "Prefab/DownloadShare",
        "Prefab/Components/SelectTabItem", "UI/ScrollRect", "UI/TabButton", "UI/BackButton"})
    EXPECT_TRUE(paths.contains(QString::fromLatin1(named))) << named;

  for (const QString& path : paths) {
    SCOPED_TRACE(path.toStdString());
    Testing::MessageTrap trap;
    Testing::UiFixture f;
    QQuickWindow window;
    window.resize(390, 844);
    f.root->setParentItem(window.contentItem());
    f.root->setSize(QSizeF(750, 1624));
    f.root->setScale(390.0 / 750);
    f.root->setTransformOrigin(QQuickItem::TopLeft);
    QQuickItem* view = f.context->Instantiate(path, f.root.get());
    ASSERT_NE(view, nullptr);
    if (view->width() == 0) view->setSize(QSizeF(300, 200));
    window.show();
    const QImage frame = window.grabWindow();
    EXPECT_FALSE(frame.isNull());
    f.Frames(3);
    f.root->setParentItem(nullptr);
  }
}

}  // namespace
}  // namespace Orvanta::UI
