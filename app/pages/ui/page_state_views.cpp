#include "pages/ui/page_state_views.h"

#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_empty_state.h"

namespace vellumo {
namespace {

using kits::FwIcons;
using kits::TyButton;
using kits::TyButtonKind;
using kits::TyEmptyState;

QWidget* pageStateView(const char* key, FwIcons icon, const QString& title, const QString& body, TyButton* action,
                       QWidget* parent) {
  auto* view = new TyEmptyState(title, parent);
  view->setObjectName(QString::fromLatin1(key));
  view->setIcon(icon);
  view->setMessage(body);
  view->setActions({action});
  return view;
}

}  // namespace

QWidget* makePageNotFoundView(const PageStateTexts& texts, bool canGoBack, std::function<void()> goBack,
                              QWidget* parent) {
  auto* back = new TyButton(texts.goBack, TyButtonKind::secondary);
  back->setObjectName(QStringLiteral("page-not-found-back"));
  const bool usable = canGoBack && goBack;
  back->setOnPressed(std::move(goBack));
  back->setEnabled(usable);
  return pageStateView("page-not-found", FwIcons::file, texts.notFoundTitle, texts.notFoundBody, back, parent);
}

QWidget* makePageOpenFailedView(const PageStateTexts& texts, std::function<void()> retry, QWidget* parent) {
  auto* button = new TyButton(texts.tryAgain, TyButtonKind::secondary);
  button->setObjectName(QStringLiteral("page-open-retry"));
  button->setOnPressed(std::move(retry));
  return pageStateView("page-open-failed", FwIcons::warning, texts.openFailedTitle, texts.openFailedBody, button,
                       parent);
}

}  // namespace vellumo
