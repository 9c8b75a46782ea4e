// The collection's entry templates: TemplatesList shows them, read from the
// collection screen's state holder, with the default one marked, a menu
// per template (edit it, use it as the default or stop it being the
// default, move it to the trash) and a button that creates a new one;
// TemplatesDialog shows the list in a medium dialog with a close action.
//
// Clicking a row (or its menu's edit entry) opens the template in a new
// tab; a new template opens in a new tab as just created. Both close the
// dialog. The list writes nothing itself: the default and the new template
// are events of the state holder, the trash is the page actions' hook.
#pragma once

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "collections/screen/collection_view_controller.h"
#include "kits/tessary/ty_menu_entry.h"
#include "platform/subscription.h"
#include "platform/task_scope.h"

class QLabel;
class QVBoxLayout;

namespace vellumo {

namespace kits {
class TyButton;
class TyListRow;
}  // namespace kits

struct TemplatesDialogTexts {
  QString title = QStringLiteral("Entry templates");
  QString empty = QStringLiteral("No templates yet. A template keeps the content and properties that repeat in every entry.");
  QString help = QStringLiteral("Click a template to edit it. The default one is already selected in New entry.");
  QString newTemplate = QStringLiteral("New template");
  QString defaultMark = QStringLiteral("Default");
  QString untitled = QStringLiteral("Untitled template");
  std::function<QString(const QString& name)> actions = [](const QString& n) {
    return QStringLiteral("Actions for template ") + n;
  };
  QString edit = QStringLiteral("Edit the template");
  QString useAsDefault = QStringLiteral("Use as default");
  QString stopBeingDefault = QStringLiteral("Stop being the default");
  QString moveToTrash = QStringLiteral("Move to Trash");
  QString close = QStringLiteral("Close");
};

struct TemplatesDialogHooks {
  // Opens a template in a new tab.
  std::function<void(const std::string& pageUid)> open;
  // Opens a template just created, in a new tab.
  std::function<void(const Page& page)> openCreated;
  // Moves a template to the trash (the page actions confirm and report).
  std::function<void(const Page& page)> moveToTrash;
};

class TemplatesList final : public QWidget {
 public:
  // `close` closes whatever shows the list.
  TemplatesList(std::shared_ptr<CollectionViewController> controller, TemplatesDialogTexts texts,
                TemplatesDialogHooks hooks, std::function<void()> close, QWidget* parent = nullptr);
  ~TemplatesList() override;

  // The collection's default template while it is still among the state's
  // templates.
  static std::optional<std::string> selectedUid(const CollectionViewState& state);
  std::vector<kits::TyMenuEntry> rowMenu(const Page& page) const;
  kits::TyListRow* row(const std::string& uid) const;
  QLabel* header() const { return header_; }
  kits::TyButton* newTemplateButton() const { return newTemplate_; }

 private:
  void show(const CollectionViewState& state);
  QString shownTitle(const Page& page) const;
  void openTemplate(const std::string& uid) const;
  void createTemplate();

  std::shared_ptr<CollectionViewController> controller_;
  TemplatesDialogTexts texts_;
  TemplatesDialogHooks hooks_;
  std::function<void()> close_;
  QLabel* header_;
  QVBoxLayout* rows_;
  kits::TyButton* newTemplate_;
  std::vector<std::pair<std::string, kits::TyListRow*>> shown_;
  std::vector<Page> templates_;
  std::optional<std::string> selected_;
  Subscription subscription_;
  TaskScope scope_;  // last: ends before the members above go
};

struct TemplatesDialog {
  // Shows the list over `opener` until it is closed.
  static void open(QWidget* opener, std::shared_ptr<CollectionViewController> controller,
                   const TemplatesDialogTexts& texts, const TemplatesDialogHooks& hooks);
};

}  // namespace vellumo
