// The palette's entry list for assistive technology: a list whose children
// are its entry rows and the "Load more" row (group headers are read as
// static text), named by their titles, with the subtitle or the disabled
// reason as description, the highlight as selection and a press action.
#pragma once

namespace vellumo::kits {

// Installs the interface factory once per process; the list calls it.
void ensureCommandListAccessibility();

}  // namespace vellumo::kits
