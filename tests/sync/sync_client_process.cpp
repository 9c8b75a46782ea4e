// One computer of the sync tests in a process of its own, for the tests
// that kill it at random moments and the benchmarks that measure its
// memory:
//   sync_client_process <folder> <service url> <device id> <token> settle
//     signs in, runs cycles until one ends idle with nothing left to send;
//     exit 0 then, 3 if that never happens;
//   sync_client_process <folder> <service url> <device id> <token> work <seed> <operations>
//     signs in and does random work (typing, block moves and deletions,
//     new pages, renames, page moves, trash and restore, properties and
//     their values, attachments) while cycles run on their own; each
//     operation, once saved, appends a line to <folder>/journal.jsonl:
//     {"entity", "uid", "hlc", "deleted", "digest"} as the database held it
//     after the save.
// Both print "peak_rss_kb <n>" at the end (the high-water mark of the
// process's resident memory).
#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "store/collections/collection_repository.h"
#include "store/engine/derived_uid.h"
#include "store/engine/new_id.h"
#include "store/write/attachment_store.h"
#include "sync_client.h"
#include "sync_records.h"

namespace {

using namespace vellumo;
using vellumo::testing::awaitTask;
using vellumo::testing::SyncClient;
using Json = nlohmann::json;

long peakRssKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  }
  return -1;
}

std::vector<std::string> column(SyncClient& client, const std::string& sql, const SqlArgs& args = {}) {
  return client.run([sql, args](SqlSession& s) {
    std::vector<std::string> values;
    for (const SqlRow& row : s.select(sql, args)) values.push_back(row.optionalText("v").value_or(""));
    return values;
  });
}

// The fields of a record a later version replaces, as one text.
std::string digestOf(SyncClient& client, const vellumo::testing::SyncedTable& table, const std::string& uid) {
  const auto found = column(client,
                            std::string("SELECT ") + table.digest + " AS v FROM " + table.table + " WHERE uid = ?", {uid});
  return found.empty() ? "" : found.front();
}

class Journal {
 public:
  explicit Journal(const std::filesystem::path& path) : file_(std::fopen(path.c_str(), "a")) {}
  ~Journal() {
    if (file_) std::fclose(file_);
  }
  // After the save has committed: what the database holds of the record.
  void saved(SyncClient& client, const std::string& entity, const std::string& uid) {
    const vellumo::testing::SyncedTable& table = vellumo::testing::syncedTable(entity);
    const auto live = column(client, std::string("SELECT hlc AS v FROM ") + table.table + " WHERE uid = ?", {uid});
    Json line{{"entity", entity}, {"uid", uid}};
    if (live.empty()) {
      const auto gone =
          column(client, "SELECT hlc AS v FROM sync_tombstones WHERE entity = ? AND uid = ?", {entity, uid});
      if (gone.empty()) return;
      line["hlc"] = gone.front();
      line["deleted"] = true;
      line["digest"] = "";
    } else {
      line["hlc"] = live.front();
      line["deleted"] = false;
      line["digest"] = digestOf(client, table, uid);
    }
    const std::string text = line.dump() + "\n";
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fflush(file_);
  }

 private:
  std::FILE* file_;
};

int settle(SyncClient& client) {
  client.startSignedIn();
  for (int round = 0; round < 80; ++round) {
    awaitTask(client.runner.requestCycle());
    if (client.runner.status().state == SyncState::idle && client.outboxCount() == 0) {
      // One more, for what another computer sent meanwhile.
      awaitTask(client.runner.requestCycle());
      if (client.runner.status().state == SyncState::idle && client.outboxCount() == 0) return 0;
    }
    QThread::msleep(200);
  }
  return 3;
}

// A text property on a page, or a value of one set or cleared on a page.
void propertyWork(SyncClient& client, Journal& journal, std::mt19937& random, const std::vector<std::string>& pages,
                  const std::string& tag) {
  const CollectionRepository repository(client.context, client.stamps);
  const std::vector<std::string> properties =
      column(client, "SELECT uid AS v FROM properties WHERE deleted_at IS NULL ORDER BY uid");
  if (properties.empty() || random() % 8 == 0) {
    const std::string collection = pages[random() % pages.size()];
    const std::string uid = client.run([repository = &repository, collection, tag](SqlSession& s) {
      return s.transaction([&](SqlSession& t) {
        return repository->addProperty(t, collection, nlohmann::ordered_json::object(), "Field " + tag,
                                      PropertyType::text).uid;
      });
    });
    journal.saved(client, "property", uid);
    return;
  }
  const std::string propertyUid = properties[random() % properties.size()];
  const std::string page = pages[random() % pages.size()];
  std::optional<PropertyValue> value;
  if (random() % 5 != 0) value = TextValue{BlockText::decodeStored(R"([{"t":"value )" + tag + R"("}])")};
  const bool set = client.run([repository = &repository, page, propertyUid, value](SqlSession& s) {
    return s.transaction([&](SqlSession& t) {
      const std::optional<PropertyDef> property = repository->propertyByUid(t, propertyUid);
      if (property) repository->setValue(t, page, *property, value);
      return property.has_value();
    });
  });
  if (set) journal.saved(client, "property_value", DerivedUid::propertyValue(page, propertyUid));
}

// A file attached to a page, as the attachments screen stores its row.
void attachmentWork(SyncClient& client, Journal& journal, std::mt19937& random, const std::vector<std::string>& pages) {
  const AttachmentStore store(client.context);
  Attachment attachment;
  attachment.uid = newId();
  attachment.pageUid = pages[random() % pages.size()];
  char sha[65];
  std::snprintf(sha, sizeof sha, "%064x", static_cast<unsigned>(random()));
  attachment.sha256 = sha;
  attachment.ext = "png";
  attachment.originalName = "picture.png";
  attachment.mime = "image/png";
  attachment.size = 1 + static_cast<std::int64_t>(random() % 100000);
  attachment.createdAt = Attachment::Time(std::chrono::milliseconds(client.clock.nowMs()));
  attachment.hlc = client.stamps.nextStamp();
  client.run([store = &store, attachment](SqlSession& s) {
    s.transaction([&](SqlSession& t) { store->insert(t, attachment); });
  });
  journal.saved(client, "attachment", attachment.uid);
}

int work(SyncClient& client, unsigned seed, int operations) {
  Journal journal(client.home / "journal.jsonl");
  std::mt19937 random(seed);
  const auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
  client.startSignedIn();
  for (int step = 0; step < operations; ++step) {
    const std::vector<std::string> pages = column(client, "SELECT uid AS v FROM pages ORDER BY uid");
    const std::string tag = std::to_string(seed) + "." + std::to_string(step);
    switch (pages.empty() ? 0 : random() % 12) {
      case 0: {  // a new page, under another now and then
        std::optional<std::string> parent;
        if (random() % 3 == 0) parent = pick(pages);
        journal.saved(client, "page", client.createPage("Page " + tag, parent));
        break;
      }
      case 1: {
        const std::string uid = pick(pages);
        client.renamePage(uid, "Renamed " + tag);
        journal.saved(client, "page", uid);
        break;
      }
      case 2: {  // a page moved under another one outside its own subtree, or to the top
        const std::string uid = pick(pages);
        const std::string target = pick(pages);
        client.changePage(uid, [pages = &client.pages, uid, target](SqlSession& s, Page& page) {
          const std::vector<std::string> below = pages->subtreeOf(s, uid);
          const bool inside = target == uid || std::find(below.begin(), below.end(), target) != below.end();
          page.parentUid = inside ? std::nullopt : std::optional(target);
        });
        journal.saved(client, "page", uid);
        break;
      }
      case 3: {  // to the trash, or back from it
        const std::string uid = pick(pages);
        const std::int64_t now = client.clock.nowMs();
        client.changePage(uid, [now](SqlSession&, Page& page) {
          page.trashedAt = page.trashedAt ? std::nullopt : std::optional(Page::Time(std::chrono::milliseconds(now)));
        });
        journal.saved(client, "page", uid);
        break;
      }
      case 4: {  // a block deleted
        const std::vector<std::string> blocks = column(client, "SELECT uid AS v FROM blocks ORDER BY uid");
        if (blocks.empty()) break;
        const std::string uid = pick(blocks);
        client.deleteBlock(uid);
        journal.saved(client, "block", uid);
        break;
      }
      case 5: {  // a block moved to another page or place
        const std::vector<std::string> blocks = column(client, "SELECT uid AS v FROM blocks ORDER BY uid");
        if (blocks.empty()) break;
        const std::string uid = pick(blocks);
        const auto plain = column(client, "SELECT plain AS v FROM blocks WHERE uid = ?", {uid});
        if (plain.empty()) break;
        client.writeBlock(vellumo::testing::textBlock(uid, pick(pages), "a" + std::to_string(random() % 50), plain.front()));
        journal.saved(client, "block", uid);
        break;
      }
      case 6:
        propertyWork(client, journal, random, pages, tag);
        break;
      case 7:
        attachmentWork(client, journal, random, pages);
        break;
      default: {  // typing into a block, new or existing
        char uid[33];
        std::snprintf(uid, sizeof uid, "%032x", 0x10000 + static_cast<int>(random() % 3000));
        const auto owner = column(client, "SELECT page_uid AS v FROM blocks WHERE uid = ?", {std::string(uid)});
        const std::string page = owner.empty() ? pick(pages) : owner.front();
        client.writeBlock(vellumo::testing::textBlock(uid, page, "a" + std::to_string(random() % 50), "typed " + tag));
        journal.saved(client, "block", uid);
        break;
      }
    }
    if (random() % 20 == 0) client.runner.wake();
    QCoreApplication::processEvents();
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 6) return 2;
  const std::string mode = argv[5];
  int result = 2;
  {
    SyncClient client(QString::fromUtf8(argv[2]), argv[1], SystemClock::instance(), QtTimerSource::instance(), argv[3],
                      argv[4], "user-1");
    if (mode == "settle") result = settle(client);
    if (mode == "work" && argc == 8) result = work(client, static_cast<unsigned>(std::stoul(argv[6])), std::stoi(argv[7]));
  }
  std::printf("peak_rss_kb %ld\n", peakRssKb());
  return result;
}
