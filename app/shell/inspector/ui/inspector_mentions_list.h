// InspectorMentionsList: the Mentions tab: one row per block of another
// page that links here, or the text that tells how to make one.
#pragma once

#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

#include "shell/inspector/ui/inspector_texts.h"
#include "store/write/link_queries.h"

namespace vellumo {

struct InspectorMentionActions {
  std::function<void(const Backlink&)> open;
  std::function<void(const Backlink&)> removeLink;
};

class InspectorMentionsList final : public QWidget {
 public:
  static constexpr int kListInset = 8, kTextInset = 16;
  static constexpr double kIconSize = 16;

  InspectorMentionsList(const std::vector<Backlink>& backlinks, const InspectorTexts& texts,
                        InspectorMentionActions actions, QWidget* parent = nullptr);
};

}  // namespace vellumo
