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

using EntryRefs = std::vector<const Assoc::Entry*>;

EntryRefs EntriesOf(const Assoc::Dict* dict) {
  EntryRefs refs;
  if (!dict) return refs;
  refs.reserve(dict->size());
  for (const auto& entry : *dict)
    refs.push_back(&entry);
  return refs;
}

enum class Order { Ascending, Descending };

// The children sorted by the locale's collation of their key texts.
EntryRefs EntriesByCollation(const Assoc::Dict* dict, const platform::LocaleRules& locale,
                             Order order) {
  EntryRefs refs = EntriesOf(dict);
  std::sort(refs.begin(), refs.end(), [&](const Assoc::Entry* l, const Assoc::Entry* r) {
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
std::vector<Variant> KeysByInteger(const Assoc::Dict* dict, Less less) {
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

Assoc::Entry* Assoc::Find(std::string_view keyText) const {
  if (!dict_) return nullptr;
  // The keys of one node mostly share their length (a record's short field names, the device
  // table's 40-digit digests), and every read of a field scans them: the first character turns
  // most of them away before the full comparison, which is a library call per key.
  for (Entry& entry : *dict_) {
    const std::string& text = entry.keyText;
    if (text.size() != keyText.size()) continue;
    if (keyText.empty() || (text.front() == keyText.front() && text == keyText)) return &entry;
  }
  return nullptr;
}

Assoc& Assoc::Insert(const Variant& index, std::string keyText, bool strict) {
  if (!dict_) dict_ = std::make_unique<Dict>();
  dict_->push_back(Entry{index, std::move(keyText), std::make_unique<Assoc>(strict)});
  return *dict_->back().child;
}

Assoc& Assoc::operator[](const Variant& index) {
  std::string keyText = index.ToString();
  if (Entry* entry = Find(keyText)) return *entry->child;
  if (strict_) throw EAssocError(MissingKeyMessage(keyText));
  // Children made on read are always lenient, so deep paths can be assigned in one expression.
  return Insert(index, std::move(keyText), false);
}

Assoc& Assoc::ChildOrNew(std::string_view keyText) {
  if (Entry* entry = Find(keyText)) return *entry->child;
  if (strict_) throw EAssocError(MissingKeyMessage(std::string(keyText)));
  return Insert(Variant(keyText), std::string(keyText), false);
}

Assoc* Assoc::Add(const Variant& index) {
  std::string keyText = index.ToString();
  if (Find(keyText)) {
    if (strict_) throw EAssocError(DuplicateKeyMessage(keyText));
    return nullptr;
  }
  return &Insert(index, std::move(keyText), strict_);
}

Assoc* Assoc::Add(const Variant& index, const Variant& value) {
  Assoc* child = Add(index);
  if (child) child->value_ = value;
  return child;
}

void Assoc::Remove(const Variant& index) {
  if (!dict_) return;
  const std::string keyText = index.ToString();
  std::erase_if(*dict_, [&](const Entry& entry) { return entry.keyText == keyText; });
}

void Assoc::CopyFrom(const Assoc& other) {
  if (&other == this) return;
  value_ = other.value_;
  dict_.reset();
  if (!other.dict_) return;
  for (const Entry& entry : *other.dict_)
    Insert(entry.key, entry.keyText, entry.child->strict_).CopyFrom(*entry.child);
}

void Assoc::Clear() {
  if (dict_) dict_->clear();
}

bool Assoc::IsSet(const Variant& index) const {
  return Find(index.ToString()) != nullptr;
}

Assoc* Assoc::Child(std::string_view keyText) const {
  Entry* entry = Find(keyText);
  return entry ? entry->child.get() : nullptr;
}

std::vector<Variant> Assoc::Keys() const {
  return KeysOf(EntriesOf(dict_.get()));
}

std::vector<Variant> Assoc::AscKeys(const platform::LocaleRules& locale) const {
  return KeysOf(EntriesByCollation(dict_.get(), locale, Order::Ascending));
}

std::vector<Variant> Assoc::DescKeys(const platform::LocaleRules& locale) const {
  return KeysOf(EntriesByCollation(dict_.get(), locale, Order::Descending));
}

std::vector<Variant> Assoc::iAscKeys() const {
  return KeysByInteger(dict_.get(), std::less<int32_t>());
}

std::vector<Variant> Assoc::iDescKeys() const {
  return KeysByInteger(dict_.get(), std::greater<int32_t>());
}

// `last` only tells a caller's drawing whether this node closes its level; the lines of the
// subtree do not depend on it, and each child is handed its own last-ness.
std::string Assoc::Dump(const platform::LocaleRules& locale, bool showTypes,
                        const std::string& level, bool /*last*/) const {
  std::string result;
  const EntryRefs entries = EntriesByCollation(dict_.get(), locale, Order::Ascending);
  for (size_t position = 1; position <= entries.size(); ++position) {
    const Entry& entry = *entries[position - 1];
    const Assoc& child = *entry.child;
    const bool isLast = position == entries.size();
    const std::string_view mark = level.empty() ? "" : (isLast ? kLastBranch : kMiddleBranch);
    const std::string value = child.value_.ToString();

    result.append(kLineBreak).append(level).append(mark);
    if (showTypes) {
      const std::string countText =
          child.Count() > 0 ? std::to_string(child.Count()) + "," : std::string();
      result.append("(").append(countText).append(Variant::TypeName(entry.key.Type())).append(") ");
    }
    result.append(entry.keyText);
    if (!value.empty()) {
      result.append(" = ");
      if (showTypes) result.append("(").append(Variant::TypeName(child.value_.Type())).append(") ");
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
