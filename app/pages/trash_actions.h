// TrashActions: deleting for good from the trash screen, the one place that
// asks before it acts: emptying the whole trash and deleting one group.
//
// Both ask first; a dismissed question, or a screen gone meanwhile, deletes
// nothing. The delete is a guarded run: a typed failure shows the generic
// error notice and the list stays as it was.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <string>
#include <vector>

#include "pages/page_notice.h"
#include "store/pages/page_list_queries.h"

namespace vellumo {

class ActionHost;
class PageReader;
class PurgeTrash;

// A question for the confirmation dialog.
struct ConfirmQuestion {
  std::string title;
  std::string message;
  std::string confirm;
  std::string cancel;
  friend bool operator==(const ConfirmQuestion&, const ConfirmQuestion&) = default;
};
// Asks `question` over the window; true only when the user confirmed.
using AskConfirm = std::function<QCoro::Task<bool>(ConfirmQuestion question)>;

struct TrashActionTexts {
  std::string emptyQuestion;                          // "Empty the Trash?"
  std::function<std::string(int pages)> emptyMessage;  // "{n} pages will be gone for good. …"
  std::string emptyConfirm;                           // "Empty"
  std::string emptied;                                // "Trash emptied"
  std::string deleteQuestion;                         // "Delete forever?"
  std::function<std::string(int pages)> deleteMessage;  // "The page and its subpages ({n} in all) …"
  std::string deleteConfirm;                          // "Delete"
  std::string deleted;                                // "Deleted forever"
  std::string cancel;                                 // "Cancel"
};

class TrashActions {
 public:
  // Borrows all; they must outlive this object and every call it started.
  TrashActions(PurgeTrash& purge, PageReader& reader, ActionHost& host, PageNoticeSink& notices, AskConfirm ask,
               TrashActionTexts texts)
      : purge_(purge), reader_(reader), host_(host), notices_(notices), ask_(std::move(ask)), texts_(std::move(texts)) {}
  TrashActions(const TrashActions&) = delete;
  TrashActions& operator=(const TrashActions&) = delete;

  // Asks with the number of pages of the listed groups, then deletes every
  // group the trash holds by then (also those that came meanwhile). True
  // when emptied.
  QCoro::Task<bool> confirmEmptyTrash(QPointer<QObject> view, std::vector<TrashGroup> listed);
  // Asks with the group's page count, then deletes the group for good.
  QCoro::Task<bool> confirmDeleteGroup(QPointer<QObject> view, TrashGroup group);

 private:
  PurgeTrash& purge_;
  PageReader& reader_;
  ActionHost& host_;
  PageNoticeSink& notices_;
  AskConfirm ask_;
  TrashActionTexts texts_;
};

}  // namespace vellumo
