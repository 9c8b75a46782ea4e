/*
 * Fills one common empty-state view (object name, icon, title, message) and puts a single
 * secondary button on it for each of the two cases. The caller's function moves into that button,
 * and the button belongs to the view, so both go when `parent` deletes the view.
 */
#include "pages/ui/page_state_views.h"

#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_empty_state.h"

namespace vellumo {
namespace {

using kits::FwIcons;
using kits::TyButton;
using kits::TyButtonKind;
using kits::TyEmptyState;

// The button is made inside the view, so that it draws in the view's theme.
TyEmptyState* pageStateView(const char* key, FwIcons icon, const QString& title, const QString& body,
                            QWidget* parent) {
  auto* view = new TyEmptyState(title, parent);
  view->setObjectName(QString::fromLatin1(key));
  view->setIcon(icon);
  view->setMessage(body);
  return view;
}

}  // namespace

QWidget* makePageNotFoundView(const PageStateTexts& texts, bool canGoBack, std::function<void()> goBack,
                              QWidget* parent) {
  TyEmptyState* view = pageStateView("page-not-found", FwIcons::file, texts.notFoundTitle, texts.notFoundBody, parent);
  auto* back = new TyButton(texts.goBack, TyButtonKind::secondary, view);
  back->setObjectName(QStringLiteral("page-not-found-back"));
  // Worked out before the move below, which leaves `goBack` unspecified: tested afterwards, it
  // could disable a button that works. An empty function disables the button too, even when there
  // is history.
  const bool usable = canGoBack && goBack;
  back->setOnPressed(std::move(goBack));
  back->setEnabled(usable);
  view->setActions({back});
  return view;
}

QWidget* makePageOpenFailedView(const PageStateTexts& texts, std::function<void()> retry, QWidget* parent) {
  TyEmptyState* view =
      pageStateView("page-open-failed", FwIcons::warning, texts.openFailedTitle, texts.openFailedBody, parent);
  auto* button = new TyButton(texts.tryAgain, TyButtonKind::secondary, view);
  button->setObjectName(QStringLiteral("page-open-retry"));
  button->setOnPressed(std::move(retry));
  view->setActions({button});
  return view;
}

}  // namespace vellumo
