// Change records and payloads: the exact JSON every entity travels in, which
// fields a received payload must hold and of which type, number forms, the
// nested JSON kept as it came, and damaged records skipped with a log entry
// instead of being taken for deletions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/engine/derived_uid.h"
#include "support/recording_log_sink.h"
#include "store/sync/sync_change.h"
#include "store/sync/sync_payload.h"
#include "store/sync/sync_payloads.h"

namespace vellumo {
namespace {

using Json = nlohmann::ordered_json;

// A stamp in the full valid form, shared by the rows and passed to the readers, because a payload
// does not carry its own stamp.
const std::string kHlc = "1768478400000-0001-0123456789abcdef0123456789abcdef";
// The right length and lowercase hex, the form that readAttachment demands.
const std::string kSha = std::string(64, 'a');

// Favourite key, cover and the archive fields stay unset so that the payload shows them as null,
// and fullWidth keeps its default to stand beside a set isTemplate. In the config z comes before a
// and the number is 2.0, so sorting the keys or rewriting the number would change the expected
// text.
PageRow pageRow() {
  PageRow row;
  row.uid = "p1";
  row.parentUid = "p0";
  row.kind = "entry";
  row.collectionUid = "c1";
  row.title = "Title";
  row.icon = "emoji:x";
  row.sortKey = "a0";
  row.isTemplate = 1;
  row.collectionConfig = R"({"z":1,"a":[2.0]})";
  row.createdAt = 10;
  row.updatedAt = 20;
  row.editedAt = 20;
  row.trashedAt = 30;
  row.trashRootUid = "p0";
  row.hlc = kHlc;
  return row;
}

// The props have their keys out of alphabetical order and a 3.0, for the same check as in the
// page's config. The plain text matches the single run, but it is not taken from the payload when
// the block is read.
BlockRow blockRow() {
  BlockRow row;
  row.uid = "b1";
  row.pageUid = "p1";
  row.sortKey = "a1";
  row.depth = 2;
  row.type = "paragraph";
  row.text = R"([{"t":"Hi","marks":{"b":true}}])";
  row.props = R"({"zz":3.0,"aa":null})";
  row.plain = "Hi";
  row.createdAt = 10;
  row.updatedAt = 20;
  row.hlc = kHlc;
  row.baseHlc = "0000000000001-0000-" + std::string(32, '0');
  return row;
}

// Holds an empty list and a fraction in its config, and no deletion time, so deletedAt has to go
// out as null.
PropertyRow propertyRow() {
  PropertyRow row;
  row.uid = "pr1";
  row.collectionUid = "c1";
  row.name = "Status";
  row.type = "status";
  row.config = R"({"options":[],"x":1.5})";
  row.sortKey = "a0";
  row.createdAt = 10;
  row.updatedAt = 20;
  row.hlc = kHlc;
  return row;
}

// The deletion time is an ordinary field here: an option marked as deleted still travels as a live
// record with a payload. The colour is left unset.
PropertyOptionRow optionRow() {
  PropertyOptionRow row;
  row.uid = "o1";
  row.propertyUid = "pr1";
  row.name = "Done";
  row.statusGroup = "complete";
  row.sortKey = "a0";
  row.deletedAt = 40;
  row.updatedAt = 20;
  row.hlc = kHlc;
  return row;
}

// The legacy value is deliberately no JSON: it must travel as a plain text and not be parsed. The
// uid is computed, because the payload has none and the reader derives it from the page and the
// property.
PropertyValueRow valueRow() {
  PropertyValueRow row;
  row.pageUid = "p1";
  row.propertyUid = "pr1";
  row.value = R"({"n":3.0,"unit":"kg"})";
  row.numValue = 3.0;
  row.legacyValue = "{not json";
  row.updatedAt = 20;
  row.hlc = kHlc;
  row.uid = DerivedUid::propertyValue("p1", "pr1");
  return row;
}

// Like a property value, a link has no uid of its own in the payload. It follows from the two
// pages and the property, in this order.
RelationLinkRow relationRow() {
  RelationLinkRow row;
  row.fromPageUid = "p1";
  row.propertyUid = "pr2";
  row.toPageUid = "p2";
  row.sortKey = "a0";
  row.updatedAt = 20;
  row.hlc = kHlc;
  row.uid = DerivedUid::relationLink("p1", "pr2", "p2");
  return row;
}

// The config holds an object inside a list inside an object, so nested values and their key order
// are checked at every level.
ViewRow viewRow() {
  ViewRow row;
  row.uid = "v1";
  row.collectionUid = "c1";
  row.name = "Table";
  row.type = "table";
  row.config = R"({"sorts":[{"p":"pr1","dir":"asc"}]})";
  row.sortKey = "a0";
  row.updatedAt = 20;
  row.hlc = kHlc;
  return row;
}

// The original name keeps its capitals while ext is lowercase, which shows that neither is made
// from the other. Height and blobId are unset and travel as null.
AttachmentRow attachmentRow() {
  AttachmentRow row;
  row.uid = "at1";
  row.pageUid = "p1";
  row.blockUid = "b1";
  row.sha256 = kSha;
  row.ext = "png";
  row.originalName = "photo.PNG";
  row.mime = "image/png";
  row.size = 1234;
  row.width = 64;
  row.createdAt = 10;
  row.hlc = kHlc;
  return row;
}

// The outgoing payload of every entity, byte for byte, and the row read back
// from it equal to the row it came from.
TEST(SyncPayloadsTest, EveryEntityIsWrittenInItsExactFormAndReadsBackToTheSameRow) {
  // ordered_json writes keys in the order they were added, so the comparison fixes the order of
  // the fields as well as their names and values. Flags go out as true and false although the row
  // stores numbers.
  EXPECT_EQ(SyncPayloads::page(pageRow()).dump(),
            R"({"parentUid":"p0","kind":"entry","collectionUid":"c1","title":"Title","icon":"emoji:x","cover":null,)"
            R"("sortKey":"a0","favoriteKey":null,"isTemplate":true,"collectionConfig":{"z":1,"a":[2.0]},)"
            R"("createdAt":10,"updatedAt":20,"archivedAt":null,"archiveRootUid":null,"trashedAt":30,)"
            R"("trashRootUid":"p0","fullWidth":false})");
  // The uid and the stamp are passed separately because they belong to the change record and not
  // to the payload.
  EXPECT_EQ(SyncPayloads::readPage("p1", kHlc, SyncPayloads::page(pageRow())), pageRow());

  // The stamp of the row is missing from the payload, while baseHlc is part of it.
  EXPECT_EQ(SyncPayloads::block(blockRow()).dump(),
            R"({"pageUid":"p1","sortKey":"a1","depth":2,"type":"paragraph","text":[{"t":"Hi","marks":{"b":true}}],)"
            R"("props":{"zz":3.0,"aa":null},"plain":"Hi","createdAt":10,"updatedAt":20,)"
            R"("baseHlc":"0000000000001-0000-00000000000000000000000000000000"})");
  BlockRow block = blockRow();
  block.plain = "";  // derived from the runs by whoever writes the row
  // Compared with a copy whose plain text is empty: the payload has "Hi", but the reader leaves
  // the field for others to fill.
  EXPECT_EQ(SyncPayloads::readBlock("b1", kHlc, SyncPayloads::block(blockRow())), block);

  EXPECT_EQ(SyncPayloads::property(propertyRow()).dump(),
            R"({"collectionUid":"c1","name":"Status","type":"status","config":{"options":[],"x":1.5},)"
            R"("sortKey":"a0","deletedAt":null,"createdAt":10,"updatedAt":20})");
  EXPECT_EQ(SyncPayloads::readProperty("pr1", kHlc, SyncPayloads::property(propertyRow())), propertyRow());

  EXPECT_EQ(SyncPayloads::propertyOption(optionRow()).dump(),
            R"({"propertyUid":"pr1","name":"Done","color":null,"statusGroup":"complete","sortKey":"a0",)"
            R"("deletedAt":40,"updatedAt":20})");
  EXPECT_EQ(SyncPayloads::readPropertyOption("o1", kHlc, SyncPayloads::propertyOption(optionRow())), optionRow());

  // The value's number keeps its form; the legacy value travels as stored.
  EXPECT_EQ(SyncPayloads::propertyValue(valueRow()).dump(),
            R"({"pageUid":"p1","propertyUid":"pr1","value":{"n":3.0,"unit":"kg"},"textValue":null,"numValue":3.0,)"
            R"("numValue2":null,"legacyValue":"{not json","updatedAt":20})");
  // No uid is passed in; the row's uid matches only if the reader derives it in the same way as
  // valueRow().
  EXPECT_EQ(SyncPayloads::readPropertyValue(kHlc, SyncPayloads::propertyValue(valueRow())), valueRow());

  EXPECT_EQ(SyncPayloads::relationLink(relationRow()).dump(),
            R"({"fromPageUid":"p1","propertyUid":"pr2","toPageUid":"p2","sortKey":"a0","updatedAt":20})");
  EXPECT_EQ(SyncPayloads::readRelationLink(kHlc, SyncPayloads::relationLink(relationRow())), relationRow());

  EXPECT_EQ(SyncPayloads::view(viewRow()).dump(),
            R"({"collectionUid":"c1","name":"Table","type":"table","config":{"sorts":[{"p":"pr1","dir":"asc"}]},)"
            R"("sortKey":"a0","deletedAt":null,"updatedAt":20})");
  EXPECT_EQ(SyncPayloads::readView("v1", kHlc, SyncPayloads::view(viewRow())), viewRow());

  EXPECT_EQ(SyncPayloads::attachment(attachmentRow()).dump(),
            R"({"pageUid":"p1","blockUid":"b1","sha256":")" + kSha +
                R"(","ext":"png","originalName":"photo.PNG","mime":"image/png","size":1234,"width":64,"height":null,)"
                R"("createdAt":10,"blobId":null})");
  // The optional fields left unset come back unset, so null and missing end up the same in the
  // row.
  EXPECT_EQ(SyncPayloads::readAttachment("at1", kHlc, SyncPayloads::attachment(attachmentRow())), attachmentRow());

  // A setting has no row type: its value is held as JSON, and 1.0 must keep its form here too.
  const SettingRecord setting{"theme_mode", Json::parse(R"({"mode":"dark","v":1.0})")};
  EXPECT_EQ(SyncPayloads::setting(setting).dump(), R"({"key":"theme_mode","value":{"mode":"dark","v":1.0}})");
  EXPECT_EQ(SyncPayloads::readSetting(SyncPayloads::setting(setting)), setting);
}

TEST(SyncPayloadsTest, StoredJsonThatIsNotValidGoesOutAsTheFieldsEmptyForm) {
  PageRow page = pageRow();
  page.collectionConfig = "{broken";
  EXPECT_TRUE(SyncPayloads::page(page)["collectionConfig"].is_null());
  // Valid JSON of the wrong kind counts as broken as well: this field takes an object, so a list
  // becomes null.
  page.collectionConfig = "[1]";
  EXPECT_TRUE(SyncPayloads::page(page)["collectionConfig"].is_null());
  BlockRow block = blockRow();
  block.text = "nope";
  // The opposite of the text field: props must be an object, so even an empty list is replaced.
  block.props = "[]";
  // The empty form depends on the field: a list for a block's text, an object for props and
  // config, null for a page's config and for a value. A receiver thus gets the kind of JSON that
  // it requires.
  EXPECT_EQ(SyncPayloads::block(block)["text"].dump(), "[]");
  EXPECT_EQ(SyncPayloads::block(block)["props"].dump(), "{}");
  PropertyRow property = propertyRow();
  property.config = "";
  EXPECT_EQ(SyncPayloads::property(property)["config"].dump(), "{}");
  PropertyValueRow value = valueRow();
  value.value = "not json";
  EXPECT_TRUE(SyncPayloads::propertyValue(value)["value"].is_null());
}

// Stored texts nested far deeper than the program writes them go out as the
// field's empty form with one warning each, never as a crash of the payload
// builder that copies and writes them.
TEST(SyncPayloadsTest, StoredJsonNestedTooDeeplyGoesOutAsTheFieldsEmptyForm) {
  const std::size_t levels = 100000;
  // Nothing but brackets, opened and closed evenly, so the text is valid JSON and its depth is the
  // one thing wrong with it.
  const std::string deepList = std::string(levels, '[') + std::string(levels, ']');
  // Wrapped in an object for the fields that take one. With a bare list the check of the kind
  // alone would give the empty form, and the depth would go untested.
  const std::string deepObject = "{\"a\":" + deepList + "}";
  auto log = std::make_shared<testing::RecordingLogSink>();
  // Attached before the payloads are built, as the warnings are written during the building.
  DiagnosticLog::attachSink(log);
  PageRow page = pageRow();
  page.collectionConfig = deepObject;
  BlockRow block = blockRow();
  block.text = deepList;
  block.props = deepObject;
  PropertyRow property = propertyRow();
  property.config = deepObject;
  PropertyValueRow value = valueRow();
  value.value = deepList;
  ViewRow view = viewRow();
  view.config = deepObject;
  EXPECT_TRUE(SyncPayloads::page(page)["collectionConfig"].is_null());
  // Built once and kept, because each further call would log its two warnings again and upset the
  // count at the end.
  const Json blockPayload = SyncPayloads::block(block);
  EXPECT_EQ(blockPayload["text"].dump(), "[]");
  EXPECT_EQ(blockPayload["props"].dump(), "{}");
  EXPECT_EQ(SyncPayloads::property(property)["config"].dump(), "{}");
  EXPECT_TRUE(SyncPayloads::propertyValue(value)["value"].is_null());
  EXPECT_EQ(SyncPayloads::view(view)["config"].dump(), "{}");
  // Detached before the check, so this test's sink does not go on receiving what later tests log.
  DiagnosticLog::attachSink(nullptr);
  // Six fields, six warnings: one each from the page, property, value and view, and two from the
  // block.
  EXPECT_EQ(log->codes("sync"), std::vector<std::string>(6, "warning json_too_deep"));
}

// One field of one entity: whether a payload without it is readable, and a
// value of the wrong type (none where any value reads).
struct FieldRule {
  const char* entity;
  const char* key;
  // Says what happens when the key is missing altogether; a null is judged separately in the test.
  bool required;
  // An empty optional means that no value is refused, so the test skips the wrong-type step for
  // that field.
  std::optional<Json> wrong;
};

// A full, readable payload to change one field of. Any name not listed falls through to the
// setting at the end, so a new entity needs a line above it.
Json payloadOf(const std::string& entity) {
  if (entity == "page") return SyncPayloads::page(pageRow());
  if (entity == "block") return SyncPayloads::block(blockRow());
  if (entity == "property") return SyncPayloads::property(propertyRow());
  if (entity == "property_option") return SyncPayloads::propertyOption(optionRow());
  if (entity == "property_value") return SyncPayloads::propertyValue(valueRow());
  if (entity == "relation_link") return SyncPayloads::relationLink(relationRow());
  if (entity == "view") return SyncPayloads::view(viewRow());
  if (entity == "attachment") return SyncPayloads::attachment(attachmentRow());
  return SyncPayloads::setting({"k", 1});
}

// Defined ahead of the table because objects in one source file are initialised in order, and the
// table copies these two while it is being built.
const Json kNumber = 5;
const Json kText = "x";

// One line for each field of each payload. Most wrong values are of another JSON type, but some
// are closer misses: a fraction where a whole number belongs, true for a time, and for sha256 and
// ext a text that breaks the required form. The two page flags, a block's plain text and the
// values take anything.
const std::vector<FieldRule> kFieldRules = {
    {"page", "parentUid", false, kNumber},        {"page", "kind", true, kNumber},
    {"page", "collectionUid", false, kNumber},    {"page", "title", true, kNumber},
    {"page", "icon", false, kNumber},             {"page", "cover", false, kNumber},
    {"page", "sortKey", true, kNumber},           {"page", "favoriteKey", false, kNumber},
    {"page", "isTemplate", false, std::nullopt},  {"page", "collectionConfig", false, Json::array()},
    {"page", "createdAt", true, kText},           {"page", "updatedAt", true, Json(12.5)},
    {"page", "archivedAt", false, kText},         {"page", "archiveRootUid", false, kNumber},
    {"page", "trashedAt", false, Json(true)},     {"page", "trashRootUid", false, kNumber},
    {"page", "fullWidth", false, std::nullopt},

    {"block", "pageUid", true, kNumber},          {"block", "sortKey", true, kNumber},
    {"block", "depth", true, Json(3.5)},          {"block", "type", true, kNumber},
    {"block", "text", true, Json::object()},      {"block", "props", false, Json::array()},
    {"block", "plain", false, std::nullopt},      {"block", "createdAt", true, kText},
    {"block", "updatedAt", true, kText},          {"block", "baseHlc", false, kNumber},

    {"property", "collectionUid", true, kNumber}, {"property", "name", true, kNumber},
    {"property", "type", true, kNumber},          {"property", "config", false, kText},
    {"property", "sortKey", true, kNumber},       {"property", "deletedAt", false, kText},
    {"property", "createdAt", true, kText},       {"property", "updatedAt", true, kText},

    {"property_option", "propertyUid", true, kNumber}, {"property_option", "name", true, kNumber},
    {"property_option", "color", false, kNumber},      {"property_option", "statusGroup", false, kNumber},
    {"property_option", "sortKey", true, kNumber},     {"property_option", "deletedAt", false, kText},
    {"property_option", "updatedAt", true, kText},

    {"property_value", "pageUid", true, kNumber},      {"property_value", "propertyUid", true, kNumber},
    {"property_value", "value", false, std::nullopt},  {"property_value", "textValue", false, kNumber},
    {"property_value", "numValue", false, kText},      {"property_value", "numValue2", false, kText},
    {"property_value", "legacyValue", false, kNumber}, {"property_value", "updatedAt", true, kText},

    {"relation_link", "fromPageUid", true, kNumber},   {"relation_link", "propertyUid", true, kNumber},
    {"relation_link", "toPageUid", true, kNumber},     {"relation_link", "sortKey", true, kNumber},
    {"relation_link", "updatedAt", true, kText},

    {"view", "collectionUid", true, kNumber},     {"view", "name", true, kNumber},
    {"view", "type", true, kNumber},              {"view", "config", false, Json::array()},
    {"view", "sortKey", true, kNumber},           {"view", "deletedAt", false, kText},
    {"view", "updatedAt", true, kText},

    {"attachment", "pageUid", true, kNumber},     {"attachment", "blockUid", false, kNumber},
    {"attachment", "sha256", true, Json("../../etc/passwd")}, {"attachment", "ext", true, Json("png/../x")},
    {"attachment", "originalName", true, kNumber}, {"attachment", "mime", true, kNumber},
    {"attachment", "size", true, kText},          {"attachment", "width", false, Json(1.25)},
    {"attachment", "height", false, kText},       {"attachment", "createdAt", true, kText},
    {"attachment", "blobId", false, kNumber},

    {"settings", "key", true, kNumber},           {"settings", "value", true, std::nullopt},
};

// The uid is the same for every entity; the test of the fields looks only at whether the payload
// reads. The 1 is the schema version.
SyncChange liveChange(const std::string& entity, Json payload) {
  return {entity, "u1", kHlc, false, 1, std::move(payload)};
}

TEST(SyncPayloadsTest, EveryFieldIsRequiredOrOptionalAndTypedAsItsEntitySays) {
  testing::LogCapture log;
  std::vector<std::string> expectedLog;
  for (const FieldRule& rule : kFieldRules) {
    SCOPED_TRACE(std::string(rule.entity) + "." + rule.key);
    Json payload = payloadOf(rule.entity);
    // A key misspelt in the table would otherwise pass as optional, since erasing it changes
    // nothing.
    ASSERT_TRUE(payload.contains(rule.key));
    // The untouched payload has to read first, so that a failure below can only come from the one
    // field changed.
    EXPECT_TRUE(SyncRecordReader::read(liveChange(rule.entity, payload)));

    Json without = payload;
    without.erase(rule.key);
    // Each variant starts from its own copy of the good payload, so changes never add up.
    EXPECT_EQ(SyncRecordReader::read(liveChange(rule.entity, without)).has_value(), !rule.required);
    Json nulled = payload;
    nulled[rule.key] = nullptr;
    // A value key holding null is the stored JSON null, not a missing field.
    const bool nullReads = !rule.required || std::string(rule.key) == "value";
    EXPECT_EQ(SyncRecordReader::read(liveChange(rule.entity, nulled)).has_value(), nullReads);
    // The expected entries are added in the order of the reads: missing, null, wrong type. A
    // required field such as page.kind gives three equal entries, an optional one such as
    // page.icon gives one, and page.isTemplate none.
    if (rule.required) expectedLog.push_back("sync/payload_unreadable " + std::string(rule.entity) + "." + rule.key);
    // A setting's value is the case where the two differ: it is required, so leaving it out is
    // logged, but null is a value and is not.
    if (!nullReads) expectedLog.push_back("sync/payload_unreadable " + std::string(rule.entity) + "." + rule.key);

    if (rule.wrong) {
      Json wrong = payload;
      wrong[rule.key] = *rule.wrong;
      EXPECT_FALSE(SyncRecordReader::read(liveChange(rule.entity, wrong)));
      expectedLog.push_back("sync/payload_unreadable " + std::string(rule.entity) + "." + rule.key);
    }
  }
  // Comparing the whole log also shows that reads which succeed write nothing.
  EXPECT_EQ(log.entries(), expectedLog);
}

TEST(SyncPayloadsTest, NumbersReadByTheirRules) {
  Json block = payloadOf("block");
  const struct {
    Json depth;
    std::optional<std::int64_t> stored;
  } depths[] = {{3, 3}, {3.0, 3}, {12, 8}, {-1, 0}, {3.5, std::nullopt}, {"3", std::nullopt}};
  // Depth is held between 0 and 8: 12 becomes 8 and -1 becomes 0. A whole number written as 3.0 is
  // taken as 3, while 3.5 and the text "3" are refused and not rounded or converted.
  for (const auto& c : depths) {
    block["depth"] = c.depth;
    if (c.stored) {
      EXPECT_EQ(SyncPayloads::readBlock("b", kHlc, block).depth, *c.stored) << c.depth.dump();
    } else {
      // The readers of SyncPayloads throw; it is SyncRecordReader that turns such a failure into a
      // log entry and an empty result.
      EXPECT_THROW(SyncPayloads::readBlock("b", kHlc, block), SyncPayloadException) << c.depth.dump();
    }
  }
  Json page = payloadOf("page");
  const struct {
    Json flag;
    std::int64_t stored;
  } flags[] = {{true, 1}, {false, 0}, {1, 0}, {"true", 0}, {nullptr, 0}};
  // Only a JSON true gives 1. The number 1 and the text "true" give 0 without an error, which is
  // why the flags have no wrong value in the table above.
  for (const auto& c : flags) {
    page["isTemplate"] = c.flag;
    page["fullWidth"] = c.flag;
    const PageRow row = SyncPayloads::readPage("p", kHlc, page);
    EXPECT_EQ(row.isTemplate, c.stored) << c.flag.dump();
    EXPECT_EQ(row.fullWidth, c.stored) << c.flag.dump();
  }
  // A time written as a real is accepted when it is whole; the table above shows 12.5 being
  // refused.
  page["createdAt"] = 12.0;
  EXPECT_EQ(SyncPayloads::readPage("p", kHlc, page).createdAt, 12);

  // Reals stay reals: an integer numValue is stored as a real, and a value
  // written as 3.0 keeps its ".0" in the stored text.
  Json value = payloadOf("property_value");
  value["numValue"] = 7;
  value["value"] = Json::parse(R"({"n":3.0,"list":[1,2.50]})");
  const PropertyValueRow row = SyncPayloads::readPropertyValue(kHlc, value);
  EXPECT_EQ(row.numValue, 7.0);
  // The stored text is written anew from the parsed JSON: 3.0 stays a real and 1 stays an integer,
  // but 2.50 loses its last zero.
  EXPECT_EQ(row.value, R"({"n":3.0,"list":[1,2.5]})");
  value.erase("value");
  // A missing value and a null one end up as the same stored text, null, and not as an empty text.
  EXPECT_EQ(SyncPayloads::readPropertyValue(kHlc, value).value, "null");
}

TEST(SyncPayloadsTest, NestedJsonAndDerivedIdsComeFromThePayload) {
  Json block = payloadOf("block");
  block["props"] = nullptr;
  // An unknown key at the top level does not make the payload unreadable, but it has no place in
  // the row and is lost there.
  block["unknownTopLevel"] = "ignored";
  block["text"] = Json::parse(R"([{"t":"a","future":{"z":1,"a":2}}])");
  const BlockRow row = SyncPayloads::readBlock("b", kHlc, block);
  EXPECT_EQ(row.props, "{}");
  // Unknown keys inside the nested JSON are kept, in their order, unlike those at the top level.
  // Data written by a newer program thus survives being stored here.
  EXPECT_EQ(row.text, R"([{"t":"a","future":{"z":1,"a":2}}])");
  // A row that was received does not count as an edit made on this computer.
  EXPECT_EQ(row.localEdit, 0);

  Json property = payloadOf("property");
  property.erase("config");
  // Without a config a property gets an empty object, while a page's config below stays unset.
  // Here the two fields differ on purpose.
  EXPECT_EQ(SyncPayloads::readProperty("pr", kHlc, property).config, "{}");
  property["config"] = Json::parse(R"({"b":1,"a":{"y":2.0}})");
  EXPECT_EQ(SyncPayloads::readProperty("pr", kHlc, property).config, R"({"b":1,"a":{"y":2.0}})");
  Json page = payloadOf("page");
  page["collectionConfig"] = nullptr;
  EXPECT_EQ(SyncPayloads::readPage("p", kHlc, page).collectionConfig, std::nullopt);

  // The record's own uid is not trusted for rows whose id derives from others.
  SyncChange value = liveChange("property_value", payloadOf("property_value"));
  // A uid that fits nothing, to show that the row's id is derived from the page and the property
  // in the payload.
  value.uid = "whatever";
  const auto read = SyncRecordReader::read(value);
  // Stops the test here if nothing was read, since the lines below look inside the result.
  ASSERT_TRUE(read);
  EXPECT_EQ(std::get<PropertyValueRow>(*read).uid, DerivedUid::propertyValue("p1", "pr1"));
  EXPECT_EQ(std::get<PropertyValueRow>(*read).hlc, kHlc);
  Json attachment = payloadOf("attachment");
  attachment["ext"] = "";
  // An empty extension is allowed, for files that have none.
  EXPECT_EQ(SyncPayloads::readAttachment("a", kHlc, attachment).ext, "");
  attachment["ext"] = "abcdefghijk";  // 11 characters
  EXPECT_THROW(SyncPayloads::readAttachment("a", kHlc, attachment), SyncPayloadException);
  // Put back to a good value, so the exception expected next can only come from the hash.
  attachment["ext"] = "png";
  // The right length and still hex, but in capitals, which are refused.
  attachment["sha256"] = std::string(64, 'A');
  EXPECT_THROW(SyncPayloads::readAttachment("a", kHlc, attachment), SyncPayloadException);
}

TEST(SyncPayloadsTest, OnlyADeletedRecordDeletesAndADamagedOneIsSkippedWithALogEntry) {
  testing::LogCapture log;
  const struct {
    const char* name;
    SyncChange change;
    bool deletion;
    bool row;
  } cases[] = {
      {"deleted", {"page", "p", kHlc, true, 1, std::nullopt}, true, false},
      {"deleted with a payload", {"block", "b", kHlc, true, 1, payloadOf("block")}, true, false},
      {"live", {"page", "p", kHlc, false, 1, payloadOf("page")}, false, true},
      {"live without payload", {"page", "p", kHlc, false, 1, std::nullopt}, false, false},
      {"live with an array payload", {"view", "v", kHlc, false, 1, Json::array()}, false, false},
      {"live with a text payload", {"block", "b", kHlc, false, 1, Json("x")}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = SyncRecordReader::read(c.change);
    // An empty result makes both conditions false, which is how a skipped record is told apart
    // from a deletion and from a row.
    EXPECT_EQ(read && std::holds_alternative<SyncDeletion>(*read), c.deletion);
    EXPECT_EQ(read && !std::holds_alternative<SyncDeletion>(*read), c.row);
  }
  // Whole payloads that are missing or not objects are logged under the name "payload" in place of
  // a field's name. The two deletions and the good record leave no entry, even though one deletion
  // carries a payload.
  EXPECT_EQ(log.entries(), (std::vector<std::string>{"sync/payload_unreadable page.payload",
                                                     "sync/payload_unreadable view.payload",
                                                     "sync/payload_unreadable block.payload"}));
  try {
    // An entity that the reader does not know is an error and not a skipped record, even when the
    // record is marked as deleted.
    SyncRecordReader::read({"comment", "c", kHlc, true, 1, std::nullopt});
    // Reached only when nothing was thrown.
    ADD_FAILURE() << "an unknown entity must not read";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "entidade desconhecida: comment");
  }
}

TEST(SyncChangeTest, RecordsAndBodiesHaveTheirExactWireForm) {
  const SyncChange live{"page", "p1", kHlc, false, 1, Json::parse(R"({"title":"a","n":1.0})")};
  const SyncChange deletion{"block", "b1", kHlc, true, 1, std::nullopt};
  // The keys have a fixed order and the version is called schema_version. The 1.0 in the payload
  // keeps its form on the way out.
  EXPECT_EQ(live.toJson().dump(),
            R"({"entity":"page","uid":"p1","hlc":")" + kHlc + R"(","deleted":false,"schema_version":1,)"
            R"("payload":{"title":"a","n":1.0}})");
  // A deletion writes its payload as null and does not leave the key out.
  EXPECT_EQ(deletion.toJson().dump(),
            R"({"entity":"block","uid":"b1","hlc":")" + kHlc + R"(","deleted":true,"schema_version":1,"payload":null})");
  EXPECT_EQ(deletion.toString(), "SyncChange(block:b1 hlc=" + kHlc + " deleted=true v1)");
  // The trip there and back covers both kinds, so a null payload must come back as an empty
  // optional.
  EXPECT_EQ(SyncChange::fromJson(live.toJson()), live);
  EXPECT_EQ(SyncChange::fromJson(deletion.toJson()), deletion);
  Json arrayPayload = live.toJson();
  arrayPayload["payload"] = Json::array({1});
  // A payload that is not an object does not fail the whole reply. It is dropped here, and
  // SyncRecordReader then skips the live record with a log entry, so one damaged record does not
  // block the others.
  EXPECT_EQ(SyncChange::fromJson(arrayPayload).payload, std::nullopt);

  const PushRequest push{"0123456789abcdef0123456789abcdef", 41, {live, deletion}};
  // The changes are written in the order given, each in the same form as it has alone.
  EXPECT_EQ(push.toJson().dump(), R"({"batch_id":"0123456789abcdef0123456789abcdef","cursor":41,"changes":[)" +
                                      live.toJson().dump() + "," + deletion.toJson().dump() + "]}");

  // Every key of a change is required with its type.
  for (const char* key : {"entity", "uid", "hlc", "deleted", "schema_version"}) {
    // Both variants start from the good record, so exactly one key is at fault each time.
    Json missing = live.toJson();
    missing.erase(key);
    EXPECT_THROW(SyncChange::fromJson(missing), SyncReplyError) << key;
    Json wrong = live.toJson();
    // A list is the wrong type for all five keys, be it a text, a flag or a number.
    wrong[key] = Json::array();
    EXPECT_THROW(SyncChange::fromJson(wrong), SyncReplyError) << key;
  }
}

TEST(SyncChangeTest, RepliesAreReadStrictlyExceptWhereTheyMayBeLoose) {
  const Json base = Json::parse(
      R"({"accepted_until_seq":9,"first_seq":7,"server_time":5,"max_schema_version":1,"replayed":false})");
  // The list of rejections is read loosely. Entries whose index is missing or not a number are
  // passed over, so the first case keeps 2 and 0 in the order received. A null or an object in
  // place of the list gives no indexes. An entry that is not an object at all, like the 5, makes
  // the reply unreadable.
  const struct {
    const char* rejected;
    std::vector<std::int64_t> indexes;
    bool readable;
  } rejections[] = {
      {R"([{"index":2},{"index":"3"},{"other":1},{"index":0}])", {2, 0}, true},
      {"null", {}, true},
      {R"({"index":1})", {}, true},
      {R"([{"index":1},5])", {}, false},
  };
  for (const auto& c : rejections) {
    Json reply = base;
    reply["rejected"] = Json::parse(c.rejected);
    if (c.readable) {
      const PushReply read = PushReply::fromJson(reply);
      // The other fields are compared too, which shows that an odd rejection list does not disturb
      // the rest.
      EXPECT_EQ(read.rejected, c.indexes) << c.rejected;
      EXPECT_EQ(read.acceptedUntilSeq, 9);
      EXPECT_EQ(read.firstSeq, 7);
    } else {
      EXPECT_THROW(PushReply::fromJson(reply), SyncReplyError) << c.rejected;
    }
  }
  for (const char* key : {"accepted_until_seq", "first_seq", "server_time", "max_schema_version", "replayed"}) {
    Json reply = base;
    reply.erase(key);
    EXPECT_THROW(PushReply::fromJson(reply), SyncReplyError) << key;
  }
  Json serverTime = base;
  // The server's time must be a whole number of milliseconds; a fraction is refused and not
  // rounded.
  serverTime["server_time"] = 5.5;
  EXPECT_THROW(PushReply::fromJson(serverTime), SyncReplyError);

  const Json change = SyncChange{"page", "p", kHlc, false, 1, Json::object()}.toJson();
  Json pulled = change;
  // A pulled change is a plain change with two more keys, its place in the server's sequence and
  // the device that sent it.
  pulled["seq"] = 12;
  pulled["device_id"] = "d";
  // Braces holding pairs that start with a text build a JSON object; Json::array is spelled out so
  // that a list with one element stays a list.
  const Json page = {{"changes", Json::array({pulled})}, {"next_cursor", 12}, {"has_more", true},
                     {"max_schema_version", 1}};
  const PullPage read = PullPage::fromJson(page);
  ASSERT_EQ(read.changes.size(), 1u);
  EXPECT_EQ(read.changes[0].seq, 12);
  EXPECT_EQ(read.changes[0].deviceId, "d");
  EXPECT_TRUE(read.hasMore);
  Json noDevice = page;
  // One incomplete change makes the whole page unreadable, unlike a damaged payload, which costs
  // only its own record.
  noDevice["changes"][0].erase("device_id");
  EXPECT_THROW(PullPage::fromJson(noDevice), SyncReplyError);

  // A snapshot page that says there is more but gives no place to go on is
  // readable; whoever pages decides what that means.
  const Json snapshot = {{"state", Json::array({change})}, {"next_after", nullptr}, {"has_more", true},
                         {"cursor", 30}, {"max_schema_version", 1}};
  // The records of a snapshot are read without the sequence number and device id that a pulled
  // change needs.
  const SnapshotPage shot = SnapshotPage::fromJson(snapshot);
  EXPECT_EQ(shot.nextAfter, std::nullopt);
  EXPECT_TRUE(shot.hasMore);
  EXPECT_EQ(shot.cursor, 30);
  Json missingAfter = snapshot;
  missingAfter.erase("next_after");
  // A null next_after is an answer, but leaving the key out is an error. Both would otherwise look
  // the same to whoever pages.
  EXPECT_THROW(SnapshotPage::fromJson(missingAfter), SyncReplyError);
}

}  // namespace
}  // namespace vellumo
