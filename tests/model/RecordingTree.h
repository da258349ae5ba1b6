#pragma once
// A geometry tree that records what the document asks of it, one line a call.

#include <cstdint>
#include <string>
#include <vector>

#include "model/QZCmp2D.h"

namespace vorlan::test {

class TRecordingTree : public TGeometryTree {
 public:
  // Whether the batches (BeginUpdate, EndUpdate) are recorded too.
  explicit TRecordingTree(bool logBatches = false) : LogBatches(logBatches) {}

  TTreeNodeHandle AddLayerNode(int layer, const std::string& key, const std::string& name) override {
    Log.push_back("layer " + std::to_string(layer) + " " + key + " " + name);
    return reinterpret_cast<TTreeNodeHandle>(static_cast<std::intptr_t>(1000 + layer));
  }
  TTreeNodeHandle AddObjectNode(TTreeNodeHandle, std::int32_t id, const std::string& key, int image) override {
    Log.push_back("object " + std::to_string(id) + " " + key + " " + std::to_string(image));
    return reinterpret_cast<TTreeNodeHandle>(static_cast<std::intptr_t>(id + 1));
  }
  void DeleteNode(TTreeNodeHandle node) override {
    Log.push_back("delete " + std::to_string(reinterpret_cast<std::intptr_t>(node)));
  }
  void Clear() override { Log.push_back("clear"); }
  void BeginUpdate() override {
    if (LogBatches) Log.push_back("begin");
  }
  void EndUpdate() override {
    if (LogBatches) Log.push_back("end");
  }

  bool LogBatches;
  std::vector<std::string> Log;
};

}  // namespace vorlan::test
