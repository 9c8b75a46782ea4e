/*
 * Lays out one row: a back button if a handler is given, then the title block, which takes the
 * remaining width.
 */
#include "collections/popovers/ui/popover_header.h"

#include <QtWidgets/QHBoxLayout>

#include "collections/editors/ui/editor_header.h"
#include "kits/tessary/ui/ty_button.h"

namespace vellumo {

PopoverHeader::PopoverHeader(const QString& title, const QString& subtitle, std::function<void()> back,
                             const QString& backLabel, QWidget* parent)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  // Without a handler back_ stays null, so users of backButton() must check it.
  if (back) {
    back_ = new kits::TyIconButton(kits::FwIcons::arrowLeft, backLabel, this);
    back_->setObjectName(QStringLiteral("view-popover-back"));
    back_->setOnPressed(std::move(back));
    row->addWidget(back_, 0, Qt::AlignTop);
  }
  row->addWidget(new EditorHeader(title, subtitle, this), 1);
}

}  // namespace vellumo
