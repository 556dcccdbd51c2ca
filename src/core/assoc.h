// Assoc: one node of a variant-keyed tree of values.
//
// A node carries one Variant value and owns its children. Keys are variants, but a key is
// effectively its text form: the number 1 and the text "1" address the same child, while
// "Devices" and "devices" are different children. The key keeps the variant type it was first
// inserted with.
//
// Non-strict nodes (every node the program makes) create a missing child on read, so deep values
// can be assigned without creating the intermediate nodes. Strict nodes throw EAssocError for a
// missing key on read and for a duplicate key on Add.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system_info.h"
#include "platform/variant.h"

namespace dimwell {

class EAssocError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Assoc {
 public:
  struct Entry {
    Variant key;
    std::string keyText;  // key.ToString(), the identity of the key
    std::unique_ptr<Assoc> child;
  };
  using Dict = std::vector<Entry>;

  explicit Assoc(bool strictRules = false) : strict_(strictRules) {}
  ~Assoc() = default;
  Assoc(const Assoc&) = delete;
  Assoc& operator=(const Assoc&) = delete;

  // Existing child, or (non-strict) a new empty child; strict nodes throw on a missing key.
  Assoc& operator[](const Variant& index);
  // New child with this node's strictness; null (non-strict) or EAssocError (strict) when the key
  // exists.
  Assoc* Add(const Variant& index);
  // As Add; on an existing key of a non-strict node the value is dropped and null returned.
  Assoc* Add(const Variant& index, const Variant& value);
  void Remove(const Variant& index);
  // Makes this node a deep copy of `other`: its value, and its children with their keys and rules.
  void CopyFrom(const Assoc& other);
  void Clear();
  bool IsSet(const Variant& index) const;
  // The child under the key whose text form is `keyText`, or null; never creates one. One lookup
  // and no conversion, for the hot paths that read fields by name.
  Assoc* Child(std::string_view keyText) const;
  // As operator[] with a text key: the existing child, or (non-strict) a new one under that text.
  // One lookup, and the key is built only for a new child, for the paths that write fields by name.
  Assoc& ChildOrNew(std::string_view keyText);
  int Count() const { return dict_ ? static_cast<int>(dict_->size()) : 0; }

  const Variant& Val() const { return value_; }
  void SetVal(const Variant& value) { value_ = value; }
  Assoc& operator=(const Variant& value) {
    value_ = value;
    return *this;
  }

  // Direct access to the children; null while no child was ever inserted.
  const Dict* All() const { return dict_.get(); }
  // Keys in the dictionary's own order (insertion order here; callers must not rely on it).
  std::vector<Variant> Keys() const;
  // The collation of `locale` over the text forms, case-sensitive.
  std::vector<Variant> AscKeys(const platform::LocaleRules& locale) const;
  std::vector<Variant> DescKeys(const platform::LocaleRules& locale) const;
  // Keys as integers; EVariantError for a key that is not an integer's text.
  std::vector<Variant> iAscKeys() const;
  std::vector<Variant> iDescKeys() const;

  // Indented text drawing of the subtree, children in the collation of `locale`; see the
  // implementation for the exact format.
  std::string Dump(const platform::LocaleRules& locale, bool showTypes,
                   const std::string& level = "", bool last = false) const;

 private:
  Entry* Find(std::string_view keyText) const;
  Assoc& Insert(const Variant& index, std::string keyText, bool strict);

  Variant value_;
  bool strict_;
  std::unique_ptr<Dict> dict_;
};

}  // namespace dimwell
