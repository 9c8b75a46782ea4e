// TocOpenPages: the pages whose table of contents is open, one set for the
// whole run, kept under "desktop_toc_pages" as a JSON list of uids in the
// order they were opened.
//
// Every page screen reads the stored list when it is created; only the
// first read of a run goes to the store. The page menu's "Table of
// contents" toggles a page: the new set is published at once and written
// after. Neither the read nor the write lets a failure escape: a stored
// value that is not a list of texts, or a store that fails, is logged under
// "sidebar" and the set stays as it is (text that is not JSON at all is
// ignored). Uids of pages that are gone stay in the set. UI thread only.
#pragma once

#include <QCoroTask>

#include <memory>
#include <string>
#include <vector>

#include "platform/state_holder.h"

namespace vellumo {

class PreferenceStore;

class TocOpenPages : public StateHolder<std::vector<std::string>> {
 public:
  static constexpr const char* kKey = "desktop_toc_pages";

  TocOpenPages() = default;
  // The set every page screen of the program follows.
  static TocOpenPages& shared();

  bool contains(const std::string& pageUid) const;
  // Reads the stored list the first time it is called; later calls (and
  // calls while that read runs) return at once.
  QCoro::Task<void> load(std::shared_ptr<PreferenceStore> prefs);
  // Adds the page, or removes it when it is in the set, then writes the list.
  QCoro::Task<void> toggle(std::shared_ptr<PreferenceStore> prefs, std::string pageUid);

 private:
  bool loadStarted_ = false;
};

}  // namespace vellumo
