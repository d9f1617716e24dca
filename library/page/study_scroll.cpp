/*
 * Ties a recycling grid to a list of entries. Once QML has set the properties, componentComplete
 * registers a listener that passes each cell to the FillCell of the concrete list. ShowCells then
 * sets how many cells there are, so an owner stores its entries before calling it. The four lists
 * differ in their record type and in the look they hand to the cell.
 */
#include "library/page/study_scroll.h"

#include <algorithm>

#include "core/log/log.h"

namespace Orvanta::Panel::Component {

void StudyScroll::SetGrid(Common::ScrollGrideVertical* grid) {
  if (grid_ == grid) return;
  grid_ = grid;
  emit partsChanged();
}

void StudyScroll::componentComplete() {
  if (started_) return;
  // The grid comes from a QML property, so it can be checked only after the component is complete.
  // Without it started_ stays false.
  if (!grid_) {
    Log::Error("view set-up: study list without its grid");
    return;
  }
  started_ = true;
  grid_->TableAddRefresh = Refreshes();
  grid_->TableAddLoading = LoadsMore();
  grid_->AddCellListener([this](Common::ScrollTableCell* cell) {
    if (Model::ModeItemCell* parts = Model::ModeItemCell::Of(cell->View()))
      FillCell(cell->Index(), *parts);
  });
}

void StudyScroll::ShowCells(int count, bool showEmpty) {
  if (emptyObject_) emptyObject_->setVisible(showEmpty);
  if (!grid_) return;
  // A shorter list (another department, a new search) starts at its top. The rows
  // follow the view one pool length per move, so it goes back in such steps.
  if (count < grid_->allRow() && grid_->ScrollRect()) {
    Common::ScrollRectRef& rect = *grid_->ScrollRect();
    // With cells 200 high and 10 rows a step is 2000, so a top of 4500 goes to 2500, 500 and 0.
    // The minimum of 1 keeps the loop moving if the height or row count is 0.
    const double step = std::max(1.0, grid_->CellHeight() * grid_->Row());
    for (double top = rect.Top(); top > 0;) {
      top = std::max(0.0, top - step);
      rect.SetTop(top);
    }
  }
  grid_->setCellCount(count);
}

void ModelScroll::FillCell(int index, Model::ModeItemCell& cell) {
  // Entries and cell count are updated in separate steps, so an index can lie past the end; the
  // cell is then left as it is.
  if (index < 0 || index >= int(ModelList.size())) return;
  const DOs::ModelListInfo& entry = ModelList[size_t(index)];
  cell.Fill(entry.arStudies, entry.count, Model::CellLook{});
}

void FolderList::FillCell(int index, Model::ModeItemCell& cell) {
  if (index < 0 || index >= int(ModelList.size())) return;
  Model::CellLook look;
  look.coverBackByCount = false;
  look.defaultSign = false;
  cell.Fill(ModelList[size_t(index)], 1, look);
}

void SearchResultList::FillCell(int index, Model::ModeItemCell& cell) {
  if (index < 0 || index >= int(ModelList.size())) return;
  const DOs::ModelListInfo& entry = ModelList[size_t(index)];
  Model::CellLook look;
  look.defaultSign = false;
  cell.Fill(entry.arStudies, entry.count, look);
}

void ManageList::FillCell(int index, Model::ModeItemCell& cell) {
  if (index < 0 || index >= int(ModelList.size())) return;
  const DOs::ModelListInfo& entry = ModelList[size_t(index)];
  Model::CellLook look;
  look.defaultSign = false;
  look.selectable = true;
  // An unset IsChecked counts as not selected.
  look.selected = IsChecked && IsChecked(index);
  cell.Fill(entry.arStudies, entry.count, look);
}

}  // namespace Orvanta::Panel::Component
