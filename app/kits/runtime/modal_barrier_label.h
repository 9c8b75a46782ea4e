// The accessibility label of a modal barrier: what assistive technology
// reads for the dimmed area behind a modal route that closes it.
//
// It is the toolkit's own text, so it comes through Qt's translators (an
// installed translation of the "ModalBarrier" context), in English without
// one.
#pragma once
#include <QtCore/QString>

namespace vellumo::kits {

QString modalBarrierDismissLabel();

}  // namespace vellumo::kits
