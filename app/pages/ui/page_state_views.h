// The page screen's views for a page it cannot show: the page no longer
// exists ("page-not-found", with a way back in the pane's history) or its
// editor could not be opened ("page-open-failed", with a retry).
#pragma once

#include <functional>

#include <QString>

class QWidget;

namespace vellumo {

struct PageStateTexts {
  QString notFoundTitle = QStringLiteral("This page no longer exists.");
  QString notFoundBody = QStringLiteral("It may have been deleted forever.");
  QString goBack = QStringLiteral("Go back");
  QString openFailedTitle = QStringLiteral("Couldn't open the page.");
  QString openFailedBody = QStringLiteral("Try again. If it keeps happening, see the technical log in Help.");
  QString tryAgain = QStringLiteral("Try again");
};

// The back button is disabled when the pane has no history to go back to.
QWidget* makePageNotFoundView(const PageStateTexts& texts, bool canGoBack, std::function<void()> goBack,
                              QWidget* parent = nullptr);
// The button (key "page-open-retry") calls `retry`.
QWidget* makePageOpenFailedView(const PageStateTexts& texts, std::function<void()> retry, QWidget* parent = nullptr);

}  // namespace vellumo
