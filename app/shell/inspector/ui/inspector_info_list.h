// InspectorInfoList: the Info tab of the inspector: dates and counts, the
// page's path, the collection it belongs to and its identifier with
// "Copy link". Built for one state; a later state with the same rows (a
// save that changed a count or a date) is shown in place, setting only the
// texts that differ.
#pragma once

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/inspector/inspector_state.h"
#include "shell/inspector/ui/inspector_texts.h"

class QLabel;

namespace vellumo {

struct InspectorInfoActions {
  std::function<void(const Page&)> openPage;       // the collection button
  std::function<void(const std::string&)> copyLink;  // with the page uid
};

class InspectorInfoList final : public QWidget {
 public:
  // Space around the list, between a label and its value, and above and
  // below each row.
  static constexpr int kInset = 16, kLabelGap = 12, kRowPad = 4, kSectionGap = 12;

  // `state` must be ready (it has a page and statistics).
  InspectorInfoList(const InspectorState& state, const InspectorTexts& texts, InspectorInfoActions actions,
                    QWidget* parent = nullptr);

  // Shows `state` (ready) in this list when it has the same rows, path
  // and collection shown as they are or with other texts; false (nothing
  // changed) when the list must be built anew.
  bool showInPlace(const InspectorState& state, const InspectorTexts& texts);

 private:
  // The texts the list shows of a state.
  struct Shown {
    std::vector<std::pair<QString, QString>> rows;  // name, value
    QString path;
    std::optional<Page> collection;
    std::string uid;
  };
  static Shown shownOf(const InspectorState& state, const InspectorTexts& texts);

  Shown shown_;
  std::vector<QLabel*> values_;  // of the rows, in order
  QLabel* path_ = nullptr;
};

}  // namespace vellumo
