// MapListView: the map's pages as a list for reading with the keyboard
// (MapListModel): each page with its number of connections, expanded to
// show the pages it is joined to. A click or Enter opens the row's page,
// in a new background tab with the primary modifier or the middle button.
#pragma once

#include <QtWidgets/QScrollArea>

#include <functional>
#include <string>

#include "graph/ui/map_list_model.h"

namespace vellumo {

class MapListView final : public QScrollArea {
 public:
  static constexpr int kMaxWidth = 720;
  static constexpr int kMinMargin = 24;
  using Open = std::function<void(const std::string& uid, bool newTab)>;

  MapListView(Open open, QWidget* parent = nullptr);
  void setData(SharedGraphData graph);
  // Widgets shown above the list (ownership taken).
  void setNotices(std::vector<QWidget*> notices);
  MapListModel& model() { return model_; }
  // Moves the cursor row into view.
  void revealCursor();
  // Puts the cursor on the row and opens its page in the current tab.
  void activateRow(int row);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  friend class MapListRows;
  void openRow(int row, bool newTab);
  void layoutRows();

  Open open_;
  MapListModel model_;
  QWidget* content_ = nullptr;
  QWidget* noticeColumn_ = nullptr;
  QWidget* rows_ = nullptr;
};

}  // namespace vellumo
