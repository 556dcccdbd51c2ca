// The variant tree. The input is a program of operations (read, Add, Add with a value, set, Remove,
// Clear, IsSet) on random keys and values along a random path; a plain model of the tree follows
// every operation. After each step the node's children, values and errors match the model, and at
// the end Dump draws exactly the model, with and without types, and the sorted keys are sorted.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/assoc.h"
#include "platform/posix/glibc_locale.h"
#include "support/fuzz_check.h"

namespace dimwell::fuzz {
namespace {

constexpr size_t kMaxOperations = 64;
constexpr size_t kMaxDepth = 3;
constexpr int32_t kSmallIntegers = 12;

// What the tree should hold: per node its value, its strictness and its children by key text, each
// with the key as first inserted.
struct ModelNode {
  Variant value;
  bool strict = false;
  std::map<std::string, std::pair<Variant, std::unique_ptr<ModelNode>>> children;
};

Variant RandomKey(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:
      return input.ConsumeIntegralInRange<int32_t>(-kSmallIntegers, kSmallIntegers);
    case 1:
      return std::to_string(input.ConsumeIntegralInRange<int32_t>(-kSmallIntegers, kSmallIntegers));
    case 2:
      return input.PickValueInArray<const char*>({"a", "A", "b", "ab", "B a", "я", "Я", "10", "2",
                                                  "9", "01", " 1", "x\"y", "", "├╴", "=",
                                                  "devices"});
    default:
      return input.ConsumeRandomLengthString(4);
  }
}

Variant RandomValue(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange(0, 6)) {
    case 0:
      return Variant();
    case 1:
      return Variant::Null();
    case 2:
      return input.ConsumeBool();
    case 3:
      return input.ConsumeIntegral<int32_t>();
    case 4:
      return input.ConsumeIntegral<uint32_t>();
    case 5:
      return input.ConsumeFloatingPoint<double>();
    default:
      return input.ConsumeRandomLengthString(6);
  }
}

std::string TypeText(const Variant& v) {
  return std::string(Variant::TypeName(v.Type()));
}

// The drawing the tree's Dump must give for the model: lines in the locale's order of the key
// texts, branch marks below the top level, values after " = " when their text is not empty.
std::string ExpectedDump(const platform::LocaleRules& locale, const ModelNode& node, bool showTypes,
                         const std::string& level) {
  std::vector<const std::pair<const std::string, std::pair<Variant, std::unique_ptr<ModelNode>>>*>
      sorted;
  for (const auto& child : node.children)
    sorted.push_back(&child);
  std::stable_sort(sorted.begin(), sorted.end(), [&](const auto* l, const auto* r) {
    return locale.Compare(l->first, r->first) < 0;
  });
  std::string out;
  for (size_t i = 0; i < sorted.size(); ++i) {
    const std::string& keyText = sorted[i]->first;
    const Variant& key = sorted[i]->second.first;
    const ModelNode& child = *sorted[i]->second.second;
    const bool last = i + 1 == sorted.size();
    out += "\r\n" + level + (level.empty() ? "" : (last ? "└╴" : "├╴"));
    if (showTypes) {
      const std::string count =
          child.children.empty() ? "" : std::to_string(child.children.size()) + ",";
      out += "(" + count + TypeText(key) + ") ";
    }
    out += keyText;
    const std::string value = child.value.ToString();
    if (!value.empty()) {
      out += " = ";
      if (showTypes) out += "(" + TypeText(child.value) + ") ";
      out += value;
    }
    out += ExpectedDump(locale, child, showTypes, level + (level.empty() || last ? "  " : "│  "));
  }
  return out;
}

void CheckSameChildren(const Assoc& node, const ModelNode& model) {
  FUZZ_CHECK(node.Count() == static_cast<int>(model.children.size()));
  FUZZ_CHECK(node.Keys().size() == model.children.size());
  for (const Variant& key : node.Keys()) {
    const auto it = model.children.find(key.ToString());
    FUZZ_CHECK(it != model.children.end());
    // The key keeps the type it was first inserted with.
    FUZZ_CHECK(key.Type() == it->second.first.Type());
  }
}

void CheckSortedKeys(const platform::LocaleRules& locale, const Assoc& node) {
  const std::vector<Variant> asc = node.AscKeys(locale);
  const std::vector<Variant> desc = node.DescKeys(locale);
  FUZZ_CHECK(asc.size() == static_cast<size_t>(node.Count()));
  FUZZ_CHECK(desc.size() == asc.size());
  for (size_t i = 1; i < asc.size(); ++i) {
    FUZZ_CHECK(locale.Compare(asc[i - 1].ToString(), asc[i].ToString()) <= 0);
    FUZZ_CHECK(locale.Compare(desc[i - 1].ToString(), desc[i].ToString()) >= 0);
  }
  try {
    const std::vector<Variant> iasc = node.iAscKeys();
    const std::vector<Variant> idesc = node.iDescKeys();
    FUZZ_CHECK(iasc.size() == asc.size() && idesc.size() == asc.size());
    for (size_t i = 1; i < iasc.size(); ++i) {
      FUZZ_CHECK(iasc[i - 1].ToInt() <= iasc[i].ToInt());
      FUZZ_CHECK(idesc[i - 1].ToInt() >= idesc[i].ToInt());
    }
  } catch (const EVariantError&) {
    // Only a key that is no integer's text may refuse.
    bool someKeyIsNoInteger = false;
    for (const Variant& key : node.Keys()) {
      try {
        key.ToInt();
      } catch (const EVariantError&) {
        someKeyIsNoInteger = true;
      }
    }
    FUZZ_CHECK(someKeyIsNoInteger);
  }
}

// An error message as what() gives it: a C string, which ends at a NUL of the key.
std::string Message(const std::string& keyText, const std::string& end) {
  const std::string message = "The key \"" + keyText + "\"" + end;
  return message.substr(0, message.find('\0'));
}

// Runs one operation on `node` and its model.
void Apply(FuzzedDataProvider& input, Assoc& node, ModelNode& model) {
  const Variant key = RandomKey(input);
  const std::string keyText = key.ToString();
  const auto it = model.children.find(keyText);
  const bool exists = it != model.children.end();
  const auto insert = [&](bool strict) -> ModelNode& {
    auto& slot = model.children[keyText];
    slot.first = key;
    slot.second = std::make_unique<ModelNode>();
    slot.second->strict = strict;
    return *slot.second;
  };
  switch (input.ConsumeIntegralInRange(0, 6)) {
    case 0: {  // read through the indexer
      try {
        node[key];
        FUZZ_CHECK(exists || !model.strict);
        if (!exists) insert(false);
      } catch (const EAssocError& error) {
        FUZZ_CHECK(model.strict && !exists);
        FUZZ_CHECK(error.what() == Message(keyText, " does not exist!"));
      }
      break;
    }
    case 1:
    case 2: {  // Add, with or without a value
      const bool withValue = input.ConsumeBool();
      const Variant value = withValue ? RandomValue(input) : Variant();
      try {
        Assoc* child = withValue ? node.Add(key, value) : node.Add(key);
        FUZZ_CHECK((child == nullptr) == exists);
        if (!exists) {
          insert(model.strict).value = value;
          FUZZ_CHECK(child->Val().Type() == value.Type());
          FUZZ_CHECK(child->Val().ToString() == value.ToString());
        }
      } catch (const EAssocError& error) {
        FUZZ_CHECK(model.strict && exists);
        FUZZ_CHECK(error.what() == Message(keyText, " already exists!"));
      }
      break;
    }
    case 3: {  // set the value of an existing child
      if (!exists) break;
      const Variant value = RandomValue(input);
      node[key] = value;
      it->second.second->value = value;
      break;
    }
    case 4:
      node.Remove(key);
      if (exists) model.children.erase(it);
      break;
    case 5: {
      const Variant before = node.Val();
      node.Clear();
      model.children.clear();
      FUZZ_CHECK(node.Val().ToString() == before.ToString());
      break;
    }
    default:
      FUZZ_CHECK(node.IsSet(key) == exists);
      FUZZ_CHECK(node.Count() == static_cast<int>(model.children.size()));
      break;
  }
}

}  // namespace
}  // namespace dimwell::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dimwell;
  static const posix::GlibcLocale locale;
  FuzzedDataProvider input(data, size);

  const bool strict = input.ConsumeBool();
  Assoc root(strict);
  fuzz::ModelNode model;
  model.strict = strict;

  for (size_t step = 0; step < fuzz::kMaxOperations && input.remaining_bytes() > 0; ++step) {
    // Walk down existing children only, so that the walk itself changes nothing.
    Assoc* node = &root;
    fuzz::ModelNode* modelNode = &model;
    const size_t depth = input.ConsumeIntegralInRange<size_t>(0, fuzz::kMaxDepth);
    for (size_t d = 0; d < depth && !modelNode->children.empty(); ++d) {
      const size_t pick = input.ConsumeIntegralInRange<size_t>(0, modelNode->children.size() - 1);
      auto it = std::next(modelNode->children.begin(), static_cast<std::ptrdiff_t>(pick));
      node = &(*node)[it->second.first];
      modelNode = it->second.second.get();
    }
    fuzz::Apply(input, *node, *modelNode);
    fuzz::CheckSameChildren(*node, *modelNode);
  }

  for (const bool showTypes : {false, true}) {
    const std::string dump = root.Dump(locale, showTypes);
    const std::string expected = fuzz::ExpectedDump(locale, model, showTypes, "");
    if (dump != expected) {
      std::fprintf(stderr, "Dump:%s\nExpected:%s\n", dump.c_str(), expected.c_str());
      fuzz::Fail("Dump draws the tree", __FILE__, __LINE__);
    }
  }
  fuzz::CheckSortedKeys(locale, root);
  return 0;
}
