// The entries of a collection: listing them and its templates, and creating
// a new entry, blank or from a template.
//
// An entry is a page whose collection_uid names the collection; it is
// created as a child of the collection.
#pragma once

#include <QCoroTask>

#include <optional>
#include <string>
#include <vector>

#include "store/pages/page.h"

namespace vellumo {

class EntryFromTemplate;
class PageRepository;
class SqlSession;
class UnitOfWork;

struct CollectionEntries {
  // The live entries: not trashed, not templates, not archived; by sort
  // key, then uid.
  static std::vector<Page> entriesOf(SqlSession& session, const std::string& collectionUid);
};

struct CollectionTemplates {
  // The live templates of the collection by sort key, then uid.
  static std::vector<Page> of(SqlSession& session, const std::string& collectionUid);
  // The template "New entry" starts from: the collection's default template
  // while it is still one of its live templates, else none (a blank entry).
  static std::optional<std::string> defaultFor(SqlSession& session, const Page& collection);
};

class CreateCollectionEntry {
 public:
  // Borrows both, which must outlive this object.
  CreateCollectionEntry(const PageRepository& pages, UnitOfWork& unitOfWork) : pages_(pages), unitOfWork_(unitOfWork) {}
  CreateCollectionEntry(const CreateCollectionEntry&) = delete;
  CreateCollectionEntry& operator=(const CreateCollectionEntry&) = delete;

  // One "collections" unit: a plain page with parent and collection both the
  // collection, after its last child, the title stored as given. An archived
  // collection passes no archive state on. "collection_missing": the
  // collection is gone, no collection or trashed.
  QCoro::Task<Page> call(std::string collectionUid, bool isTemplate = false, std::string title = {});
  Page write(SqlSession& session, const std::string& collectionUid, bool isTemplate, const std::string& title) const;

 private:
  const PageRepository& pages_;
  UnitOfWork& unitOfWork_;
};

class AddCollectionEntry {
 public:
  // Borrows all three, which must outlive this object.
  AddCollectionEntry(const CreateCollectionEntry& create, const EntryFromTemplate& fromTemplate, UnitOfWork& unitOfWork)
      : create_(create), fromTemplate_(fromTemplate), unitOfWork_(unitOfWork) {}
  AddCollectionEntry(const AddCollectionEntry&) = delete;
  AddCollectionEntry& operator=(const AddCollectionEntry&) = delete;

  // One "collections" unit: a blank, non-template entry with an empty title,
  // or with a template a copy of it (EntryFromTemplate's rules and codes).
  QCoro::Task<Page> call(std::string collectionUid, std::optional<std::string> templateUid = std::nullopt);

 private:
  const CreateCollectionEntry& create_;
  const EntryFromTemplate& fromTemplate_;
  UnitOfWork& unitOfWork_;
};

}  // namespace vellumo
