#pragma once
// The list components of the library pages: each owns a recycling grid with its cell
// template and empty-state view, holds the entries and fills the cells from them.
// ModelScroll (study list), FolderList (a patient's studies), SearchResultList and
// ManageList (with the selection marks).
#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <functional>
#include <vector>

#include "library/page/mode_item_cell.h"
#include "net/records/model_info.h"
#include "ui/list/scroll_gride_vertical.h"

namespace Orvanta::Panel::Component {

class StudyScroll : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(Orvanta::Common::ScrollGrideVertical* grid READ Grid WRITE SetGrid NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* emptyObject MEMBER emptyObject_ NOTIFY partsChanged)

 public:
  using QObject::QObject;

  Common::ScrollGrideVertical* Grid() const { return grid_; }
  void SetGrid(Common::ScrollGrideVertical* grid);
  QQuickItem* EmptyObject() const { return emptyObject_; }

  // The cell count, and the empty-state view shown or hidden.
  void ShowCells(int count, bool showEmpty);

  void classBegin() override {}
  void componentComplete() override;

 signals:
  void partsChanged();

 protected:
  virtual bool Refreshes() const { return true; }
  virtual bool LoadsMore() const { return true; }
  virtual void FillCell(int index, Model::ModeItemCell& cell) = 0;

 private:
  QPointer<Common::ScrollGrideVertical> grid_;
  QQuickItem* emptyObject_ = nullptr;
  bool started_ = false;
};

// Entries of the study list and of search results.
class ModelScroll : public StudyScroll {
  Q_OBJECT
  QML_ELEMENT
 public:
  using StudyScroll::StudyScroll;
  std::vector<DOs::ModelListInfo> ModelList;

 protected:
  void FillCell(int index, Model::ModeItemCell& cell) override;
};

class FolderList : public StudyScroll {
  Q_OBJECT
  QML_ELEMENT
 public:
  using StudyScroll::StudyScroll;
  std::vector<DOs::ModelInfo> ModelList;

 protected:
  void FillCell(int index, Model::ModeItemCell& cell) override;
};

class SearchResultList : public ModelScroll {
  Q_OBJECT
  QML_ELEMENT
 public:
  using ModelScroll::ModelScroll;

 protected:
  bool Refreshes() const override { return false; }
  void FillCell(int index, Model::ModeItemCell& cell) override;
};

class ManageList : public StudyScroll {
  Q_OBJECT
  QML_ELEMENT
 public:
  using StudyScroll::StudyScroll;
  std::vector<DOs::ModelListInfo> ModelList;
  // Whether entry i is selected (the page's selection).
  std::function<bool(int)> IsChecked;

 protected:
  bool Refreshes() const override { return false; }
  bool LoadsMore() const override { return false; }
  void FillCell(int index, Model::ModeItemCell& cell) override;
};

}  // namespace Orvanta::Panel::Component
