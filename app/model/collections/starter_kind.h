// StarterKind: the ready-made collections a new collection can start from.
//
// The key is written as the "starter" of the new collection's config, which
// is how the new-collection dialog finds a tasks collection made earlier, so
// the keys never change.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vellumo {

class StarterKind {
 public:
  enum Value : std::uint8_t { tasks, projects, readings, meetings };
  static constexpr std::size_t kCount = 4;

  constexpr StarterKind(Value value) : value_(value) {}  // NOLINT: a value, converts freely
  constexpr Value value() const { return value_; }

  // The kind whose stored key equals `key` exactly; none for any other text.
  static std::optional<StarterKind> byKey(std::string_view key);
  // The stored key, which is also the value's name: "tasks", "projects",
  // "readings" or "meetings".
  std::string_view key() const;
  // The text form, "StarterKind." followed by the name.
  std::string toString() const;

  friend constexpr bool operator==(StarterKind, StarterKind) = default;

 private:
  Value value_;
};

}  // namespace vellumo
