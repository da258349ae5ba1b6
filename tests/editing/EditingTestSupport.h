#pragma once
// Shared pieces of the editing tests: the shipped language and the millimetre number format, and a
// geometry tree that records what the document asks of it.

#include <map>
#include <string>
#include <vector>

#include "model/QZCmp2D.h"
#include "platform/AppConfig.h"
#include "platform/IniFile.h"
#include "platform/Language.h"

namespace vorlan::test {

struct TPanelTexts {
  TPanelTexts() { Language.Open(VORLAN_PROGRAM_DIR, "english"); }
  std::string S(LangKey key) const { return Language.LangString(key); }
  std::function<std::string(double)> Formatter() const {
    return [this](double v) { return Config.FormatLength(v); };
  }
  TLanguage Language;
  TAppConfig Config{"unused.ini", TIniFile()};
};

// Nodes by handle; a layer node's handle is 1000 + layer index, an object node's is a fresh number.
class TRecordingTree : public TGeometryTree {
 public:
  TTreeNodeHandle AddLayerNode(int layerIndex, const std::string&, const std::string&) override {
    return Handle(1000 + layerIndex);
  }
  TTreeNodeHandle AddObjectNode(TTreeNodeHandle layerNode, std::int32_t id, const std::string&, int) override {
    TTreeNodeHandle node = Handle(++LastHandle + 100000);
    ObjectNodes[node] = {id, Layer(layerNode)};
    return node;
  }
  void DeleteNode(TTreeNodeHandle node) override { ObjectNodes.erase(node); }
  void Clear() override { ObjectNodes.clear(); }
  // Counts the outermost batches; batches nest.
  void BeginUpdate() override {
    if (Depth++ == 0) ++Batches;
  }
  void EndUpdate() override { --Depth; }

  // The layer under which the object's node hangs, or -1.
  int LayerOf(std::int32_t id) const {
    for (const auto& [node, entry] : ObjectNodes)
      if (entry.first == id) return entry.second;
    return -1;
  }
  std::size_t Count() const { return ObjectNodes.size(); }
  int Batches = 0;
  int Depth = 0;

 private:
  static TTreeNodeHandle Handle(std::intptr_t n) { return reinterpret_cast<TTreeNodeHandle>(n); }
  static int Layer(TTreeNodeHandle node) { return static_cast<int>(reinterpret_cast<std::intptr_t>(node) - 1000); }
  std::map<TTreeNodeHandle, std::pair<std::int32_t, int>> ObjectNodes;
  std::intptr_t LastHandle = 0;
};

}  // namespace vorlan::test
