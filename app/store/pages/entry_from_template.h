// EntryFromTemplate: a new collection entry as a copy of a template, and a
// template as a copy of an entry.
#pragma once

#include <QCoroTask>

#include <string>

#include "store/pages/page.h"

namespace vellumo {

class PageDuplicator;
class PageRepository;
class SqlSession;
class UnitOfWork;

class EntryFromTemplate {
 public:
  // Borrows all three, which must outlive this object.
  EntryFromTemplate(const PageRepository& pages, UnitOfWork& unitOfWork, const PageDuplicator& duplicator)
      : pages_(pages), unitOfWork_(unitOfWork), duplicator_(duplicator) {}
  EntryFromTemplate(const EntryFromTemplate&) = delete;
  EntryFromTemplate& operator=(const EntryFromTemplate&) = delete;

  // One "collections" unit: the template copied as a non-template entry with
  // an empty title after the template's last sibling, relative dates fixed
  // at now. "missing": the template is gone, no template or trashed;
  // "collection_missing": its collection is gone or trashed.
  QCoro::Task<Page> call(std::string templateUid);
  Page write(SqlSession& session, const std::string& templateUid) const;

  // One "collections" unit: the entry copied as a template of its
  // collection with the entry's title, after the collection's last child,
  // relative dates kept. "missing": the page is gone, no entry, trashed or a
  // template already.
  QCoro::Task<Page> saveAsTemplate(std::string entryUid);

 private:
  const PageRepository& pages_;
  UnitOfWork& unitOfWork_;
  const PageDuplicator& duplicator_;
};

}  // namespace vellumo
