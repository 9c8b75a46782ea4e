// The unit-of-work labels of the page operations: a failure the operation
// cannot act on is logged under its label.
#pragma once

namespace vellumo::page_labels {

inline constexpr const char* kPages = "pages";
inline constexpr const char* kCollections = "collections";
inline constexpr const char* kTrash = "trash";

}  // namespace vellumo::page_labels
