#include "store/duplicate/duplicate_page.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>

#include <map>
#include <regex>
#include <set>
#include <unordered_map>

#include "model/collections/property_config.h"
#include "model/properties/property_type.h"
#include "model/blocks/block_text.h"
#include "json/stored_json.h"
#include "store/collections/collection_repository.h"
#include "store/engine/new_id.h"
#include "store/engine/sql_session.h"
#include "store/pages/page_repository.h"
#include "store/pages/page_store.h"
#include "store/sort_key/sort_key.h"
#include "store/write/attachment_store.h"
#include "store/write/block_store.h"
#include "store/write/page_op_exception.h"
#include "store/write/save_blocks.h"
#include "store/write/store_context.h"
#include "store/write/unit_of_work.h"

namespace vellumo {

namespace {

using UidMap = std::unordered_map<std::string, std::string>;

constexpr const char* kAttachmentRef = "att:";
constexpr const char* kColorCover = "color:";

// Every 32-hex-digit run of `text` that `maps` know, replaced by its new
// uid; other runs stay. The text is JSON, so a run is never split.
std::string rewriteUids(const std::string& text, std::initializer_list<const UidMap*> maps) {
  static const std::regex uid("[0-9a-f]{32}");
  std::string out;
  std::size_t last = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), uid); it != std::sregex_iterator(); ++it) {
    const std::string found = it->str();
    const auto at = static_cast<std::size_t>(it->position());
    out.append(text, last, at - last);
    std::string replacement = found;
    for (const UidMap* map : maps) {
      if (const auto hit = map->find(found); hit != map->end()) {
        replacement = hit->second;
        break;
      }
    }
    out += replacement;
    last = at + found.size();
  }
  out.append(text, last, std::string::npos);
  return out;
}

std::string mapped(const UidMap& map, const std::string& uid) {
  const auto hit = map.find(uid);
  return hit == map.end() ? uid : hit->second;
}

std::optional<std::string> mappedOptional(const UidMap& map, const std::optional<std::string>& uid) {
  return uid ? std::optional<std::string>(mapped(map, *uid)) : std::nullopt;
}

// The local calendar day of `time` as a date-only value (UTC midnight of
// that day, as date values store it).
DateValue dayOf(Page::Time time) {
  const QDate day = QDateTime::fromMSecsSinceEpoch(time.time_since_epoch().count()).date();
  const QDateTime midnight(day, QTime(0, 0), Qt::UTC);
  return DateValue::absolute(DateValue::Instant(std::chrono::milliseconds(midnight.toMSecsSinceEpoch())));
}

// Breadth first from the source: every page once, each followed in time by
// its live children in sort order. A parent cycle cannot loop: a page is
// taken once.
std::vector<Page> collectTree(SqlSession& session, const Page& source) {
  std::vector<Page> tree{source};
  std::set<std::string> seen{source.uid};
  for (std::size_t i = 0; i < tree.size(); ++i) {
    for (Page& child : PageStore::pagesChildren(session, tree[i].uid, false)) {
      if (seen.insert(child.uid).second) tree.push_back(std::move(child));
    }
  }
  return tree;
}

std::string rootSortKey(SqlSession& session, const Page& source, bool atEnd) {
  if (atEnd) {
    const std::optional<std::string> last = PageStore::maxSiblingSortKey(session, source.parentUid);
    return SortKey::between(last ? std::optional<std::string_view>(*last) : std::nullopt, std::nullopt);
  }
  const std::vector<Page> siblings = PageStore::pagesChildren(session, source.parentUid, false);
  std::optional<std::string> next;
  for (std::size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i].uid == source.uid && i + 1 < siblings.size()) next = siblings[i + 1].sortKey;
  }
  return SortKey::between(source.sortKey, next ? std::optional<std::string_view>(*next) : std::nullopt);
}

// A copy touches far more index pages than the connection's page cache holds
// (the links and search tables above all); a small cache spills them to the
// log and reads them back over and over. The cache is raised for the copy
// and set back afterwards.
class LargerPageCache {
 public:
  static constexpr int kKibibytes = 64 * 1024;

  explicit LargerPageCache(SqlSession& session)
      : session_(session), before_(sqlToInteger(session.select("PRAGMA cache_size").front().at(0))) {
    session_.execute("PRAGMA cache_size = -" + std::to_string(kKibibytes));
  }
  ~LargerPageCache() {
    try {
      session_.execute("PRAGMA cache_size = " + std::to_string(before_));
    } catch (...) {  // NOLINT(bugprone-empty-catch): a larger cache is harmless
    }
  }
  LargerPageCache(const LargerPageCache&) = delete;
  LargerPageCache& operator=(const LargerPageCache&) = delete;

 private:
  SqlSession& session_;
  std::int64_t before_;
};

}  // namespace

QCoro::Task<Page> DuplicatePage::call(DuplicateRequest request) {
  return unitOfWork_.runLabelled(kLabel, [this, request = std::move(request)](SqlSession& s) {
    return duplicate(s, request);
  });
}

Page DuplicatePage::duplicate(SqlSession& session, const DuplicateRequest& request) const {
  return UnitOfWork::nested(session, [&](SqlSession& s) {
    const std::optional<Page> source = PageStore::pageByUid(s, request.pageUid);
    if (!source || source->isTrashed()) throw PageOpException(PageOpException::kMissing);
    const std::vector<Page> tree = collectTree(s, *source);
    const LargerPageCache cache(s);

    // Pages, in tree order, so that every parent is mapped before its
    // children.
    UidMap pageMap;
    std::vector<Page> copies;
    for (const Page& old : tree) {
      const bool root = old.uid == source->uid;
      NewPage spec;
      spec.kind = old.kind;
      spec.title = request.title ? request.title(old.title, root) : old.title;
      spec.parentUid = root ? old.parentUid : mappedOptional(pageMap, old.parentUid);
      spec.collectionUid = mappedOptional(pageMap, old.collectionUid);
      spec.icon = old.icon;
      spec.isTemplate = root && request.templateFlag ? *request.templateFlag : old.isTemplate;
      spec.collectionConfig = old.collectionConfig;
      spec.sortKey = root ? rootSortKey(s, old, request.atEnd) : old.sortKey;
      spec.fullWidth = old.fullWidth;
      Page copy = pages_.create(s, spec);
      pageMap.emplace(old.uid, copy.uid);
      copies.push_back(std::move(copy));
    }

    // The schema of every copied collection; configs are rewritten once
    // every property and option of the copy has its uid.
    UidMap schemaMap;
    std::map<std::string, PropertyDef> oldProperties;  // by old uid, every property a copied value may name
    std::vector<std::pair<PropertyDef, PropertyDef>> copiedProperties;  // (old, new)
    std::vector<std::pair<std::string, std::string>> copiedCollections;  // (old, new)
    for (std::size_t i = 0; i < tree.size(); ++i) {
      if (!tree[i].isCollection()) continue;
      copiedCollections.emplace_back(tree[i].uid, copies[i].uid);
      const std::vector<PropertyDef> properties = collections_.propertiesOf(s, tree[i].uid);
      std::vector<std::string> propertyUids;
      for (const PropertyDef& old : properties) {
        PropertyDef added =
            collections_.addProperty(s, copies[i].uid, old.config, old.name, PropertyType::fromName(old.type));
        schemaMap.emplace(old.uid, added.uid);
        oldProperties.emplace(old.uid, old);
        propertyUids.push_back(old.uid);
        copiedProperties.emplace_back(old, std::move(added));
      }
      for (const PropertyOption& option : collections_.optionsOfProperties(s, propertyUids, false)) {
        const PropertyOption added =
            collections_.addOption(s, option.name, schemaMap.at(option.propertyUid), option.statusGroup, option.color);
        schemaMap.emplace(option.uid, added.uid);
      }
    }
    for (auto& [old, added] : copiedProperties) {
      const std::string rewritten = rewriteUids(old.config.dump(), {&pageMap, &schemaMap});
      const nlohmann::ordered_json config = StoredJson::read(rewritten);
      if (config.is_object() && config != added.config) {
        added.config = config;
        added = collections_.updateProperty(s, added);
      }
    }
    for (const auto& [oldCollection, newCollection] : copiedCollections) {
      for (const CollectionView& view : collections_.viewsOf(s, oldCollection)) {
        if (view.deletedAt) continue;
        const std::string config = rewriteUids(view.config.toJson(), {&schemaMap});
        collections_.addView(s, newCollection, CollectionViewConfig::decode(config), view.name, view.type);
      }
    }

    // Entries of collections outside the copy keep their properties.
    std::vector<std::string> entries;
    std::set<std::string> outsideCollections;
    for (const Page& old : tree) {
      if (!old.collectionUid) continue;
      entries.push_back(old.uid);
      if (!pageMap.contains(*old.collectionUid)) outsideCollections.insert(*old.collectionUid);
    }
    for (const std::string& collection : outsideCollections) {
      for (PropertyDef& def : collections_.propertiesOf(s, collection)) oldProperties.emplace(def.uid, def);
    }
    std::map<std::string, PropertyDef> newProperties;
    for (const auto& [old, added] : copiedProperties) newProperties.emplace(old.uid, added);

    // Values: retargeted, with references rewritten; a relative "today" is
    // fixed to the requested day; the entries are not marked edited.
    for (const PropertyValueRecord& record : collections_.valuesOfPages(s, entries)) {
      const auto oldDef = oldProperties.find(record.propertyUid);
      if (oldDef == oldProperties.end()) continue;  // a deleted property
      const auto newDef = newProperties.find(record.propertyUid);
      const PropertyDef& target = newDef != newProperties.end() ? newDef->second : oldDef->second;
      std::optional<PropertyValue> value =
          PropertyValue::tryParse(oldDef->second.type, rewriteUids(record.value, {&pageMap, &schemaMap}));
      if (value && request.fixRelativeDatesAt) {
        if (const DateValue* date = value->as<DateValue>(); date != nullptr && date->relativeToday()) {
          value = PropertyValue(dayOf(*request.fixRelativeDatesAt));
        }
      }
      collections_.setValue(s, mapped(pageMap, record.pageUid), target, value, false, record.legacyValue);
    }

    // Relation links, and the back-link of a paired property to an outside
    // target.
    for (const RelationLink& link : collections_.relationLinksFrom(s, entries)) {
      const std::string from = mapped(pageMap, link.fromPageUid);
      const std::string to = mapped(pageMap, link.toPageUid);
      collections_.addRelationLink(s, from, mapped(schemaMap, link.propertyUid), to);
      if (pageMap.contains(link.toPageUid)) continue;
      const auto oldDef = oldProperties.find(link.propertyUid);
      if (oldDef == oldProperties.end()) continue;
      if (const std::optional<std::string> pair = PropertyConfig::pair(oldDef->second.config)) {
        collections_.addRelationLink(s, link.toPageUid, *pair, from);
      }
    }

    // Attachment rows and covers page by page; the blocks of all pages in
    // one save, so that the search index and the links table are written in
    // one pass.
    const AttachmentStore attachments(context_);
    SaveBlocks saver(context_, unitOfWork_, stamps_);
    const Block::Time now = collections_.now();
    std::vector<BlockChanges> saves;
    for (std::size_t i = 0; i < tree.size(); ++i) {
      const Page& old = tree[i];
      Page& copy = copies[i];
      const std::vector<Block> blocks = BlockStore::blocksOfPage(s, old.uid);
      UidMap blockMap;
      for (const Block& block : blocks) blockMap.emplace(block.uid, newId());
      UidMap attachmentMap;
      for (Attachment row : AttachmentStore::attachmentsOfPage(s, old.uid)) {
        if (row.blockUid && !blockMap.contains(*row.blockUid)) continue;
        const std::string oldUid = row.uid;
        row.uid = newId();
        row.pageUid = copy.uid;
        row.blockUid = mappedOptional(blockMap, row.blockUid);
        attachments.insert(s, row);
        attachmentMap.emplace(oldUid, row.uid);
      }
      std::optional<std::string> cover;
      if (old.cover && old.cover->starts_with(kAttachmentRef)) {
        const auto hit = attachmentMap.find(old.cover->substr(std::string_view(kAttachmentRef).size()));
        if (hit != attachmentMap.end()) cover = kAttachmentRef + hit->second;
      } else if (old.cover && old.cover->starts_with(kColorCover)) {
        cover = old.cover;
      }
      if (cover) copy = pages_.save(s, copy.copyWith({.cover = Set(std::move(*cover))}));
      if (blocks.empty()) continue;
      BlockChanges changes{copy.uid, {}, {}};
      for (const Block& block : blocks) {
        Block next = block;
        next.uid = blockMap.at(block.uid);
        next.pageUid = copy.uid;
        std::vector<InlineRun> runs = block.text.runs();
        for (InlineRun& run : runs) {
          if (auto* mention = std::get_if<MentionRun>(&run)) mention->pageUid = mapped(pageMap, mention->pageUid);
        }
        next.text = BlockText::normalize(std::move(runs));
        if (const auto page = next.props.find("page"); page != next.props.end() && page->is_string()) {
          *page = mapped(pageMap, page->get<std::string>());
        }
        if (const auto att = next.props.find("att"); att != next.props.end() && att->is_string()) {
          *att = mapped(attachmentMap, att->get<std::string>());
        }
        next.createdAt = now;
        next.updatedAt = now;
        next.hlc.clear();
        changes.upserted.push_back(std::move(next));
      }
      saves.push_back(std::move(changes));
    }
    saver.writeAll(s, saves);
    return *PageStore::pageByUid(s, copies.front().uid);
  });
}

}  // namespace vellumo
