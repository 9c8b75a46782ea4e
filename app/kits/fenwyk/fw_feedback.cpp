/*
 * Hands each feedback request to one replaceable callback kept in a function-local static; an
 * empty callback makes the request do nothing.
 */
#include "kits/fenwyk/fw_feedback.h"

namespace vellumo::kits {
namespace {

std::function<void(FwFeedbackKind)>& sink() {
  static std::function<void(FwFeedbackKind)> current;
  return current;
}

}  // namespace

void FwFeedback::play(FwFeedbackKind kind) {
  if (sink()) sink()(kind);
}

void FwFeedback::setSink(std::function<void(FwFeedbackKind)> s) { sink() = std::move(s); }

}  // namespace vellumo::kits
