/*
 * Finds the widget that a notice belongs to and hands the notice to the kit's toaster.
 */
#include "ui_services/ui/notice_center.h"

#include <QtWidgets/QWidget>


namespace vellumo {
namespace {

kits::TyToastKind toastKind(NoticeKind kind) {
  switch (kind) {
    case NoticeKind::success: return kits::TyToastKind::success;
    case NoticeKind::error: return kits::TyToastKind::error;
    case NoticeKind::info: break;
  }
  return kits::TyToastKind::info;
}

// Climbs from the context itself through its parents to the nearest widget, so a plain object
// owned by a view resolves to that view.
QWidget* widgetOf(QObject* context) {
  for (QObject* at = context; at; at = at->parent()) {
    if (at->isWidgetType()) return static_cast<QWidget*>(at);
  }
  return nullptr;
}

}  // namespace

int NoticeCenter::push(QObject* context, const QString& text, NoticeKind kind, NoticeAction action) {
  QWidget* widget = widgetOf(context);
  if (!widget) return -1;
  return toaster_.show(widget, text, toastKind(kind), std::move(action));
}

}  // namespace vellumo
