// Shared parts of the editor engine tests: stored blocks in a compact form,
// a loaded controller with a plain QTextEdit over its document, and the
// batches it produced written as short texts.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QTextEdit>

#include "editor/document/document_nodes.h"
#include "editor/engine/editor_controller.h"
#include "editor/ui/text_edit_binding.h"
#include "support/manual_time.h"

namespace vellumo::testing {

// A stored block: uid "b" + n padded to 32 characters, sort key as given.
inline Block storedBlock(const std::string& uid, const std::string& sortKey, const std::string& type,
                         const std::string& text, int depth = 0, const std::string& props = "{}") {
  Block block;
  block.uid = uid;
  block.pageUid = "page";
  block.sortKey = sortKey;
  block.type = type;
  block.depth = depth;
  block.text = text.empty() ? BlockText() : BlockText::fromJson(nlohmann::ordered_json::parse(R"([{"t":")" + text + R"("}])"));
  block.props = nlohmann::ordered_json::parse(props);
  block.createdAt = Block::Time(std::chrono::milliseconds(1000));
  block.updatedAt = block.createdAt;
  block.hlc = "hlc-" + uid;
  return block;
}

class EditorTest : public ::testing::Test {
 protected:
  void load(std::vector<Block> blocks) {
    binding.reset();
    edit.reset();
    subscription = {};
    for (const auto& block : blocks) storedUids.push_back(block.uid);
    controller = std::make_unique<EditorController>("page", host, clock);
    controller->load(std::move(blocks));
    subscription = controller->changes().subscribe([this](const BlockChangeBatch& batch) { batches.push_back(batch); });
    edit = std::make_unique<QTextEdit>();
    binding = std::make_unique<TextEditBinding>(*edit, *controller);
    edit->resize(600, 400);
  }
  void TearDown() override {
    binding.reset();
    edit.reset();
  }

  // "U uid type depth key text" per upsert and "D uid" per delete, with
  // uids not among the stored ones written "new"; "!" before a flushNow batch.
  std::vector<std::string> described(const std::vector<BlockChangeBatch>& list) const {
    std::vector<std::string> out;
    for (const auto& batch : list) {
      std::string line = batch.flushNow ? "!" : "";
      for (const auto& change : batch.changes) {
        if (!line.empty() && line != "!") line += "; ";
        if (const auto* upsert = std::get_if<BlockUpsert>(&change)) {
          const auto& d = upsert->draft;
          line += "U " + nameOf(d.uid) + " " + d.type + " " + std::to_string(d.depth) + " " + d.sortKey + " " +
                  d.text.toJsonText();
        } else {
          line += "D " + nameOf(std::get<BlockDelete>(change).uid);
        }
      }
      out.push_back(line);
    }
    return out;
  }
  std::vector<std::string> takeBatches() {
    auto out = described(batches);
    batches.clear();
    return out;
  }
  std::string nameOf(const std::string& uid) const {
    return std::find(storedUids.begin(), storedUids.end(), uid) != storedUids.end() ? uid : "new";
  }
  // Each node's draft text: "uid type depth key text".
  std::vector<std::string> drafts() {
    std::vector<std::string> out;
    for (const auto& d : controller->sync().draftsFor()) {
      out.push_back(nameOf(d.uid) + " " + d.type + " " + std::to_string(d.depth) + " " + d.text.toJsonText() + " " +
                    stableJsonOfMapText(d.props));
    }
    return out;
  }
  static std::string stableJsonOfMapText(const nlohmann::ordered_json& props) { return props.dump(); }

  void placeCaret(int block, int offset) {
    QTextCursor cursor(controller->document().blockAt(block));
    cursor.setPosition(cursor.block().position() + offset);
    edit->setTextCursor(cursor);
  }
  void select(int fromBlock, int fromOffset, int toBlock, int toOffset) {
    QTextCursor cursor(&controller->document().document());
    cursor.setPosition(controller->document().blockAt(fromBlock).position() + fromOffset);
    cursor.setPosition(controller->document().blockAt(toBlock).position() + toOffset, QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
  }

  ManualClock clock;
  EditorHost host;  // what load gives the controller
  std::unique_ptr<EditorController> controller;
  std::unique_ptr<QTextEdit> edit;
  std::unique_ptr<TextEditBinding> binding;
  ChangeStream<BlockChangeBatch>::Subscription subscription;
  std::vector<BlockChangeBatch> batches;
  std::vector<std::string> storedUids;
};

}  // namespace vellumo::testing
