/*
 * Turns a stored view grouping into a BoardGroupConfig and back; a missing property means no group
 * at all, while unfit elements inside a list only drop out.
 */
#include "model/collections/board_group_config.h"

#include "model/properties/json_reading.h"

namespace vellumo {
namespace {

using nlohmann::ordered_json;

std::vector<std::string> textElements(const ordered_json& object, const char* key) {
  std::vector<std::string> texts;
  if (const auto* list = json_reading::listMember(object, key)) {
    for (const auto& element : *list) {
      // Other kinds are skipped, so ["a", 1, "b"] reads as "a" and "b".
      if (element.is_string()) texts.push_back(element.get<std::string>());
    }
  }
  return texts;
}

}  // namespace

std::optional<BoardGroupConfig> BoardGroupConfig::fromJson(const ordered_json& json) {
  auto property = json_reading::textMember(json, "property");
  if (!property) return std::nullopt;
  BoardGroupConfig group;
  group.property = std::move(*property);
  group.order = textElements(json, "order");
  group.hidden = textElements(json, "hidden");
  group.hideEmpty = json_reading::isTrue(json, "hideEmpty");
  return group;
}

ordered_json BoardGroupConfig::toJson() const {
  // The pairs make a JSON object, and ordered_json keeps them in the order written here.
  return {{"property", property}, {"order", order}, {"hidden", hidden}, {"hideEmpty", hideEmpty}};
}

}  // namespace vellumo
