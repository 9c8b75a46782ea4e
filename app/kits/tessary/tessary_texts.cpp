/*
 * Supplies the built-in English wording and the lookups that choose between it and a catalogue
 * provided on a host object. A macro turns the entries without parameters into one-line overrides,
 * and the shared scope template does the providing and finding. `of` hands the English set to the
 * scope as its fallback, while `maybeOf` passes no fallback.
 */
#include "kits/tessary/tessary_texts.h"

#include "kits/runtime/kit_texts_scope.h"

namespace vellumo::kits {
namespace {

// QStringLiteral needs a string literal at compile time, so this has to be a macro and not a
// helper that takes the text as an argument. An entry with a parameter, such as resizeColumn, is
// written out by hand.
#define VELLUMO_TEXT(key, english) \
  QString key() const override { return QStringLiteral(english); }

class EnglishTexts final : public TessaryTexts {
 public:
  VELLUMO_TEXT(close, "Close")
  VELLUMO_TEXT(cancel, "Cancel")
  VELLUMO_TEXT(cancelling, "Cancelling\u2026")
  VELLUMO_TEXT(loading, "Loading")
  VELLUMO_TEXT(expand, "Expand")
  VELLUMO_TEXT(collapse, "Collapse")
  VELLUMO_TEXT(showFullPath, "Show full path")
  VELLUMO_TEXT(keyboardShortcuts, "Keyboard Shortcuts")
  VELLUMO_TEXT(filterShortcuts, "Filter shortcuts")
  VELLUMO_TEXT(nothingFound, "Nothing found")
  VELLUMO_TEXT(loadMore, "Load more")
  VELLUMO_TEXT(loadingMore, "Loading more\u2026")
  VELLUMO_TEXT(areaToDropFiles, "Area to drop files")
  VELLUMO_TEXT(doubleClickOrPressF2ToRename, "Double-click or press F2 to rename")
  VELLUMO_TEXT(leaveWithoutSavingTitle, "Leave without saving?")
  VELLUMO_TEXT(unsavedChangesMessage, "Your changes haven\u2019t been saved yet. To save them, click Update.")
  VELLUMO_TEXT(leaveWithoutSaving, "Leave Without Saving")
  VELLUMO_TEXT(keepEditing, "Keep Editing")
  QString resizeColumn(const QString& label) const override { return QStringLiteral("Resize column ") + label; }
  VELLUMO_TEXT(resizePanel, "Resize panel")
  VELLUMO_TEXT(toastUndo, "Undo")
  VELLUMO_TEXT(closeNotification, "Close notification")
  VELLUMO_TEXT(moveLeft, "Move Left")
  VELLUMO_TEXT(moveRight, "Move Right")
  VELLUMO_TEXT(clear, "Clear")
  VELLUMO_TEXT(tabs, "Tabs")
  VELLUMO_TEXT(newTab, "New Tab")
  VELLUMO_TEXT(closeTabTooltip, "Close tab")
  VELLUMO_TEXT(closeTab, "Close Tab")
  VELLUMO_TEXT(closeOtherTabs, "Close Other Tabs")
  VELLUMO_TEXT(closeTabsToTheRight, "Close Tabs to the Right")
  VELLUMO_TEXT(reopenClosedTab, "Reopen Closed Tab")
  VELLUMO_TEXT(preview, "Preview")
  VELLUMO_TEXT(modalBarrierDismiss, "Dismiss")
};

#undef VELLUMO_TEXT

using Scope = KitTextsScope<TessaryTexts>;

}  // namespace

const TessaryTexts& TessaryTexts::english() {
  // Built on the first call and kept until the process exits, so the reference stays valid for
  // callers that hold it. Initialisation of a function-local static is thread-safe.
  static const EnglishTexts texts;
  return texts;
}

void TessaryTexts::provide(QObject* host, std::shared_ptr<const TessaryTexts> texts) { Scope::provide(host, std::move(texts)); }
const TessaryTexts* TessaryTexts::maybeOf(const QObject* context) { return Scope::maybeOf(context); }
const TessaryTexts& TessaryTexts::of(const QObject* context) { return Scope::of(context, english()); }

}  // namespace vellumo::kits
