#include "core/assoc.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace dimwell {
namespace {

// Dump's tree drawing.
constexpr std::string_view kLineBreak = "\r\n";
constexpr std::string_view kMiddleBranch = "├╴";
constexpr std::string_view kLastBranch = "└╴";
constexpr std::string_view kContinuedLevel = "│  ";
constexpr std::string_view kClosedLevel = "  ";

std::string MissingKeyMessage(const std::string& keyText) {
  return "The key \"" + keyText + "\" does not exist!";
}

std::string DuplicateKeyMessage(const std::string& keyText) {
  return "The key \"" + keyText + "\" already exists!";
}

using EntryRefs = std::vector<const TAssoc::Entry*>;

EntryRefs EntriesOf(const TAssoc::Dict* dict) {
  EntryRefs refs;
  if (!dict) return refs;
  refs.reserve(dict->size());
  for (const auto& entry : *dict)
    refs.push_back(&entry);
  return refs;
}

enum class Order { Ascending, Descending };

// The children sorted by the locale's collation of their key texts.
EntryRefs EntriesByCollation(const TAssoc::Dict* dict, const platform::LocaleRules& locale,
                             Order order) {
  EntryRefs refs = EntriesOf(dict);
  std::sort(refs.begin(), refs.end(), [&](const TAssoc::Entry* l, const TAssoc::Entry* r) {
    return order == Order::Ascending ? locale.Compare(l->keyText, r->keyText) < 0
                                     : locale.Compare(r->keyText, l->keyText) < 0;
  });
  return refs;
}

std::vector<Variant> KeysOf(const EntryRefs& refs) {
  std::vector<Variant> keys;
  keys.reserve(refs.size());
  for (const auto* entry : refs)
    keys.push_back(entry->key);
  return keys;
}

// Every key is converted before sorting, so a key that is no integer throws before any work.
template <typename Less>
std::vector<Variant> KeysByInteger(const TAssoc::Dict* dict, Less less) {
  std::vector<std::pair<int32_t, Variant>> numbered;
  for (const auto* entry : EntriesOf(dict))
    numbered.emplace_back(entry->key.ToInt(), entry->key);
  // Compared, never subtracted: the difference of two far-apart keys would overflow.
  std::sort(numbered.begin(), numbered.end(),
            [&](const auto& l, const auto& r) { return less(l.first, r.first); });
  std::vector<Variant> keys;
  keys.reserve(numbered.size());
  for (auto& [number, key] : numbered)
    keys.push_back(std::move(key));
  return keys;
}

}  // namespace

TAssoc::Entry* TAssoc::Find(std::string_view keyText) const {
  if (!fDict) return nullptr;
  // The keys of one node mostly share their length (a record's short field names, the device
  // table's 40-digit digests), and every read of a field scans them: the first character turns
  // most of them away before the full comparison, which is a library call per key.
  for (Entry& entry : *fDict) {
    const std::string& text = entry.keyText;
    if (text.size() != keyText.size()) continue;
    if (keyText.empty() || (text.front() == keyText.front() && text == keyText)) return &entry;
  }
  return nullptr;
}

TAssoc& TAssoc::Insert(const Variant& index, std::string keyText, bool strict) {
  if (!fDict) fDict = std::make_unique<Dict>();
  fDict->push_back(Entry{index, std::move(keyText), std::make_unique<TAssoc>(strict)});
  return *fDict->back().child;
}

TAssoc& TAssoc::operator[](const Variant& index) {
  std::string keyText = index.ToString();
  if (Entry* entry = Find(keyText)) return *entry->child;
  if (fStrict) throw EAssocError(MissingKeyMessage(keyText));
  // Children made on read are always lenient, so deep paths can be assigned in one expression.
  return Insert(index, std::move(keyText), false);
}

TAssoc& TAssoc::ChildOrNew(std::string_view keyText) {
  if (Entry* entry = Find(keyText)) return *entry->child;
  if (fStrict) throw EAssocError(MissingKeyMessage(std::string(keyText)));
  return Insert(Variant(keyText), std::string(keyText), false);
}

TAssoc* TAssoc::Add(const Variant& index) {
  std::string keyText = index.ToString();
  if (Find(keyText)) {
    if (fStrict) throw EAssocError(DuplicateKeyMessage(keyText));
    return nullptr;
  }
  return &Insert(index, std::move(keyText), fStrict);
}

TAssoc* TAssoc::Add(const Variant& index, const Variant& value) {
  TAssoc* child = Add(index);
  if (child) child->fVal = value;
  return child;
}

void TAssoc::Remove(const Variant& index) {
  if (!fDict) return;
  const std::string keyText = index.ToString();
  std::erase_if(*fDict, [&](const Entry& entry) { return entry.keyText == keyText; });
}

void TAssoc::Clear() {
  if (fDict) fDict->clear();
}

bool TAssoc::IsSet(const Variant& index) const {
  return Find(index.ToString()) != nullptr;
}

TAssoc* TAssoc::Child(std::string_view keyText) const {
  Entry* entry = Find(keyText);
  return entry ? entry->child.get() : nullptr;
}

std::vector<Variant> TAssoc::Keys() const {
  return KeysOf(EntriesOf(fDict.get()));
}

std::vector<Variant> TAssoc::AscKeys(const platform::LocaleRules& locale) const {
  return KeysOf(EntriesByCollation(fDict.get(), locale, Order::Ascending));
}

std::vector<Variant> TAssoc::DescKeys(const platform::LocaleRules& locale) const {
  return KeysOf(EntriesByCollation(fDict.get(), locale, Order::Descending));
}

std::vector<Variant> TAssoc::iAscKeys() const {
  return KeysByInteger(fDict.get(), std::less<int32_t>());
}

std::vector<Variant> TAssoc::iDescKeys() const {
  return KeysByInteger(fDict.get(), std::greater<int32_t>());
}

// `last` only tells a caller's drawing whether this node closes its level; the lines of the
// subtree do not depend on it, and each child is handed its own last-ness.
std::string TAssoc::Dump(const platform::LocaleRules& locale, bool showTypes,
                         const std::string& level, bool /*last*/) const {
  std::string result;
  const EntryRefs entries = EntriesByCollation(fDict.get(), locale, Order::Ascending);
  for (size_t position = 1; position <= entries.size(); ++position) {
    const Entry& entry = *entries[position - 1];
    const TAssoc& child = *entry.child;
    const bool isLast = position == entries.size();
    const std::string_view mark = level.empty() ? "" : (isLast ? kLastBranch : kMiddleBranch);
    const std::string value = child.fVal.ToString();

    result.append(kLineBreak).append(level).append(mark);
    if (showTypes) {
      const std::string countText =
          child.Count() > 0 ? std::to_string(child.Count()) + "," : std::string();
      result.append("(").append(countText).append(Variant::TypeName(entry.key.Type())).append(") ");
    }
    result.append(entry.keyText);
    if (!value.empty()) {
      result.append(" = ");
      if (showTypes) result.append("(").append(Variant::TypeName(child.fVal.Type())).append(") ");
      result.append(value);
    }

    const bool closesLevel = level.empty() || isLast;
    const std::string childLevel =
        level + std::string(closesLevel ? kClosedLevel : kContinuedLevel);
    result.append(child.Dump(locale, showTypes, childLevel, isLast));
  }
  return result;
}

}  // namespace dimwell
