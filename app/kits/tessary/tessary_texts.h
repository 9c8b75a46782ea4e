// TessaryTexts: the texts the desktop kit shows, as the kit asks for them.
//
// The desktop kit's catalogue (TessaryLocalizations) implements this
// interface and is provided by the window root; without one the kit speaks
// English (TessaryTexts::english()).
#pragma once
#include <QtCore/QObject>
#include <QtCore/QString>
#include <memory>

namespace vellumo::kits {

class TessaryTexts {
 public:
  virtual ~TessaryTexts() = default;
  virtual QString close() const = 0;
  virtual QString cancel() const = 0;
  virtual QString cancelling() const = 0;
  virtual QString loading() const = 0;
  virtual QString expand() const = 0;
  virtual QString collapse() const = 0;
  virtual QString showFullPath() const = 0;
  virtual QString keyboardShortcuts() const = 0;
  virtual QString filterShortcuts() const = 0;
  virtual QString nothingFound() const = 0;
  virtual QString loadMore() const = 0;
  virtual QString loadingMore() const = 0;
  virtual QString areaToDropFiles() const = 0;
  virtual QString doubleClickOrPressF2ToRename() const = 0;
  virtual QString leaveWithoutSavingTitle() const = 0;
  virtual QString unsavedChangesMessage() const = 0;
  virtual QString leaveWithoutSaving() const = 0;
  virtual QString keepEditing() const = 0;
  virtual QString resizeColumn(const QString& label) const = 0;
  virtual QString resizePanel() const = 0;
  virtual QString toastUndo() const = 0;
  virtual QString closeNotification() const = 0;
  virtual QString moveLeft() const = 0;
  virtual QString moveRight() const = 0;
  virtual QString clear() const = 0;
  virtual QString tabs() const = 0;
  virtual QString newTab() const = 0;
  virtual QString closeTabTooltip() const = 0;
  virtual QString closeTab() const = 0;
  virtual QString closeOtherTabs() const = 0;
  virtual QString closeTabsToTheRight() const = 0;
  virtual QString reopenClosedTab() const = 0;
  virtual QString preview() const = 0;
  // What assistive technology reads for the dimmed area behind a modal
  // route, which closes it.
  virtual QString modalBarrierDismiss() const = 0;

  static const TessaryTexts& english();
  static void provide(QObject* host, std::shared_ptr<const TessaryTexts> texts);
  static const TessaryTexts* maybeOf(const QObject* context);
  static const TessaryTexts& of(const QObject* context);
};

}  // namespace vellumo::kits
