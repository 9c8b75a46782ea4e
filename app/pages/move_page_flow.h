// MovePageFlow: "Move to…" on a page, with its notices and its undo.
//
// The view that started the move sends the chosen destination; the flow
// moves the page after the destination's last child and its state holds
// what the view shows: the success notice with an undo that puts the page
// back under its former parent with exactly its former sort key, or none
// after a failure (the flow has shown the error notice itself).
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <string>

#include "platform/state_holder.h"
#include "store/pages/page.h"
#include "store/pages/page_title.h"

namespace vellumo {

class ActionHost;
class MovePage;
class PageRepository;

// The texts the flow shows, from the pages feature's catalogue.
struct MovePageTexts {
  PageTitleTexts titles;
  std::string moved;           // "Page moved"
  std::string nowIn;           // "Now in " (followed by the destination's name and ".")
  std::string intoItself;      // the notice for a move under the page itself
  std::string intoCollection;  // the notice for a page that cannot go into a collection
};

struct MovedNotice {
  std::string text;              // "Page moved. Now in <destination>."
  std::function<QCoro::Task<bool>()> undo;  // guarded: answers false after a failure
};

// Every finished move makes a new state, also when it equals the last.
struct MovePageFlowState {
  std::optional<MovedNotice> notice;  // none after a failure
};

// Move `page` (as the view last saw it) under `destination` (none: the top
// level). "into_itself" and "into_collection" get their own error notices,
// every other failure the generic one. When `view` is gone before the move
// starts, nothing happens.
struct MovePageRequested {
  QPointer<QObject> view;
  Page page;
  std::optional<Page> destination;
};

class MovePageFlow : public StateHolder<MovePageFlowState> {
 public:
  // Borrows both, which must outlive this object and every undo it hands out.
  MovePageFlow(MovePage& move, ActionHost& host, MovePageTexts texts)
      : move_(move), host_(host), texts_(std::move(texts)) {}

  QCoro::Task<void> send(MovePageRequested event);

 private:
  MovePage& move_;
  ActionHost& host_;
  MovePageTexts texts_;
};

}  // namespace vellumo
