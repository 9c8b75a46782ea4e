// NewCollectionDialog: the dialog in which the user creates a collection,
// blank or from a starter (tasks, projects, readings, meetings), inside the
// page the command was given under or at the top level. Its state holder
// creates it; the dialog closes with the created collection, or stays open
// with a notice when the creation failed. Before a projects starter it asks
// whether to link to an existing tasks collection.
#pragma once

#include <QCoroTask>
#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "collections/screen/new_collection_controller.h"
#include "kits/fenwyk/fw_icons.h"
#include "kits/tessary/ui/ty_dialog.h"
#include "kits/tessary/ui/ty_interactive.h"
#include "platform/subscription.h"
#include "platform/task_scope.h"

namespace vellumo {

class NoticeSink;
class StyledLabel;

namespace kits {
class TyRadio;
}  // namespace kits

enum class NewCollectionChoice { blank, tasks, projects, readings, meetings };

struct NewCollectionDialogTexts {
  QString title, caption, examplesHeading, placeHeading;
  QString blank, blankHint, projects, tasksHint, projectsHint, readingsHint, meetingsHint;
  std::function<QString(const QString& pageTitle)> inside = [](const QString& t) { return t; };
  QString topLevel, untitled;
  QString cancel, create;
  QString failedTitle, failedHint;
  // The link question before a projects starter.
  std::function<QString(const QString& tasksTitle)> linkTitle = [](const QString& t) { return t; };
  QString linkMessage, linkConfirm, linkDecline;
  // The name of a blank collection's first view.
  std::string firstViewName = "Table";
  // What the starters name, read again at each Create; the tasks, readings
  // and meetings tiles are labelled with its names.
  std::function<StarterTexts()> starterTexts = [] { return StarterTexts{}; };
};

// A selectable tile of a choice: its icon, its title, a description that
// wraps, and a check while selected.
class StarterTile final : public kits::TyInteractive {
 public:
  StarterTile(kits::FwIcons icon, const QString& title, const QString& description, QWidget* parent = nullptr);
  void setChosen(bool chosen);
  bool chosen() const { return chosen_; }

 private:
  void draw(QPainter& painter, const QRectF& box, const kits::TyInteractionStates& states);
  kits::FwIcons icon_;
  StyledLabel* title_;
  bool chosen_ = false;
};

class NewCollectionDialog final : public kits::TyDialog {
 public:
  // How the link question is asked: the tasks collection's title → yes,
  // no, or none when dismissed.
  using AskLink = std::function<QCoro::Task<std::optional<bool>>(QWidget* over, QString tasksTitle)>;

  // Shares the holder. With a parent uid the dialog offers to create the
  // collection inside that page (`parentTitle` names it), chosen at first.
  NewCollectionDialog(std::shared_ptr<NewCollectionController> controller, NewCollectionDialogTexts texts,
                      std::optional<std::string> parentUid, std::optional<std::string> parentTitle,
                      NoticeSink* notices, QWidget* parent = nullptr);
  ~NewCollectionDialog() override;

  // Opens the dialog over `context`'s window; the created collection, or
  // none when the user cancelled.
  static QCoro::Task<std::optional<Page>> show(QWidget* context, std::shared_ptr<NewCollectionController> controller,
                                               NewCollectionDialogTexts texts, std::optional<std::string> parentUid,
                                               std::optional<std::string> parentTitle, NoticeSink* notices);
  // The small dialog of the link question over `over`.
  static QCoro::Task<std::optional<bool>> askLinkTasks(QWidget* over, const NewCollectionDialogTexts& texts,
                                                       QString tasksTitle);

  // Told the created collection just before the dialog closes.
  void setOnCreated(std::function<void(const Page&)> onCreated) { onCreated_ = std::move(onCreated); }
  void setAskLink(AskLink ask) { askLink_ = std::move(ask); }

  void choose(NewCollectionChoice choice);
  NewCollectionChoice choice() const { return choice_; }
  void setPlaceInside(bool inside);
  // The parent uid while "inside" is chosen, otherwise none.
  std::optional<std::string> parentForCreate() const;
  // Sends the create event for the choice (for projects after the lookup
  // and the link question); nothing while a lookup or question is open.
  void create();
  bool busy() const { return busy_; }

  StarterTile* tile(NewCollectionChoice choice) const;
  kits::TyRadio* insideRow() const { return inside_; }
  kits::TyRadio* rootRow() const { return root_; }
  const NewCollectionController& controller() const { return *controller_; }

 private:
  void build();
  void onState(const NewCollectionState& state);
  void refresh();
  QCoro::Task<void> createProjects(StarterTexts texts);

  std::shared_ptr<NewCollectionController> controller_;
  NewCollectionDialogTexts texts_;
  std::optional<std::string> parentUid_;
  std::optional<std::string> parentTitle_;
  NoticeSink* notices_;
  NewCollectionChoice choice_ = NewCollectionChoice::blank;
  bool placeInside_;
  bool busy_ = false;
  std::vector<std::pair<NewCollectionChoice, StarterTile*>> tiles_;
  kits::TyRadio* inside_ = nullptr;
  kits::TyRadio* root_ = nullptr;
  NewCollectionStatus lastStatus_ = NewCollectionStatus::idle;
  int lastSerial_ = 0;
  bool finished_ = false;
  std::function<void(const Page&)> onCreated_;
  AskLink askLink_;
  Subscription subscription_;
  TaskScope scope_;
};

}  // namespace vellumo
