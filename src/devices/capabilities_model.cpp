// The model name of a monitor from its capabilities string as monitors really send it. Many do
// not follow the grammar the strict reading expects: they leave out the enclosing parentheses,
// put blanks around group names, never close the model group, write "model NAME" without
// parentheses, or glue the name in front of the next group ("27UD58cmds(...)").
#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core/str_utils.h"
#include "devices/capabilities_model.h"

namespace dimwell {

namespace {

constexpr std::string_view kModelGroup = "model";
// A capabilities string this short cannot hold a model group worth reading.
constexpr size_t kMinCapabilitiesLength = 11;
// Group names of the capabilities grammar a model name may be glued to; the model group itself is
// not among them, since a word glued to it is no name but noise before the group.
constexpr std::string_view kOtherGroups[] = {"prot",    "type",     "cmds",   "vcp",
                                             "vcpname", "mccs_ver", "mswhql", "asset_eep",
                                             "mpu",     "mpu_ver",  "window"};

// NUL stands in for a blank, as in the strict reading.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0';
}

bool SameAsciiName(std::string_view text, std::string_view name) {
  return std::ranges::equal(text, name, [](char a, char b) {
    return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
  });
}

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (!IsBlank(c)) {
      word += c;
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

std::string Trimmed(std::string_view text) {
  const auto first = std::ranges::find_if_not(text, IsBlank);
  const auto last = std::find_if_not(text.rbegin(), text.rend(), IsBlank).base();
  return first < last ? std::string(first, last) : std::string();
}

// A text that ends in a group name other than "model": the name glued in front of it, else "".
std::string GluedName(std::string_view text) {
  for (std::string_view group : kOtherGroups) {
    if (text.size() > group.size() &&
        SameAsciiName(text.substr(text.size() - group.size()), group)) {
      return std::string(text.substr(0, text.size() - group.size()));
    }
  }
  return std::string();
}

// A name glued in front of a group that still starts with the group name "model" glued to it
// ("modelAB123C"): that prefix is the model group without its parentheses.
std::string_view WithoutModelPrefix(std::string_view name) {
  if (name.size() >= kModelGroup.size() &&
      SameAsciiName(name.substr(0, kModelGroup.size()), kModelGroup)) {
    name.remove_prefix(kModelGroup.size());
  }
  return name;
}

// A name that may run into the next group: up to its first blank run, without a group name glued
// to its end.
std::string FirstName(std::string_view text) {
  const std::vector<std::string> words = Words(text);
  if (words.empty()) return std::string();
  const std::string glued = GluedName(words.front());
  return glued.empty() ? words.front() : glued;
}

// What stands at the level of the group names: the text before a group's "(" and the group's own
// text, without lists nested in it.
struct TopLevelItem {
  std::string name;
  std::string value;
  std::string valueHead;  // the value up to its first nested list
  bool isGroup = false;
  bool closed = false;
  bool nested = false;  // a nested list began inside the value
};

std::vector<TopLevelItem> TopLevelItems(std::string_view vcpCodes) {
  // Group names sit inside the enclosing parentheses, or at the top where a string has none; some
  // monitors enclose the whole in two or more pairs.
  int level = 0;
  for (char c : vcpCodes) {
    if (c == '(') {
      ++level;
    } else if (!IsBlank(c)) {
      break;
    }
  }
  std::vector<TopLevelItem> items;
  TopLevelItem item;
  int depth = 0;
  const auto flush = [&](bool closed) {
    item.closed = closed;
    if (item.isGroup || !item.name.empty()) items.push_back(std::move(item));
    item = TopLevelItem();
  };
  for (char c : vcpCodes) {
    if (c == '(') {
      if (depth == level) item.isGroup = true;
      if (depth == level + 1) item.nested = true;
      ++depth;
    } else if (c == ')') {
      if (depth == 0) continue;  // a stray ")" closes nothing
      --depth;
      if (depth <= level) flush(depth == level);
    } else if (depth == level) {
      item.name += c;
    } else if (depth == level + 1) {
      item.value += c;
      if (!item.nested) item.valueHead += c;
    }
  }
  flush(false);
  return items;
}

// The model group, with blanks around its name and also when never closed (its name then ends at
// the first blank run or group), or the word after a bare "model".
std::string ExplicitModel(const std::vector<TopLevelItem>& items) {
  for (const TopLevelItem& item : items) {
    const std::vector<std::string> words = Words(item.name);
    if (item.isGroup && !words.empty() && SameAsciiName(words.back(), kModelGroup)) {
      const std::string name = item.closed ? Trimmed(item.value) : FirstName(item.valueHead);
      if (!name.empty()) return name;
    }
    for (auto word = words.begin(); word != words.end() && std::next(word) != words.end(); ++word) {
      if (SameAsciiName(*word, kModelGroup)) return FirstName(*std::next(word));
    }
  }
  return std::string();
}

// The name glued in front of a group: all the text before the group's name, which may hold blanks
// ("QX27 Procmds"), without a "model" glued to its front.
std::string GluedModel(const std::vector<TopLevelItem>& items) {
  for (const TopLevelItem& item : items) {
    if (!item.isGroup) continue;
    const std::string name = Trimmed(WithoutModelPrefix(Trimmed(GluedName(Trimmed(item.name)))));
    if (!name.empty()) return name;
  }
  return std::string();
}

size_t CharacterCount(std::string_view utf8) {
  size_t count = 0;
  for (char c : utf8) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

// Group names of capabilities strings are plain ASCII.
std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace

std::string ReadModelName(std::string_view vcpCodes, const platform::LocaleRules& locale) {
  const std::string strict = Trimmed(ParseModelName(vcpCodes, locale));
  if (!strict.empty()) return strict;
  const std::vector<TopLevelItem> items = TopLevelItems(vcpCodes);
  const std::string model = ExplicitModel(items);
  return model.empty() ? GluedModel(items) : model;
}

std::string ParseModelName(std::string_view vcpCodes, const platform::LocaleRules& locale) {
  std::string model;
  if (CharacterCount(vcpCodes) >= kMinCapabilitiesLength) {
    std::string key;
    std::string value;
    int depth = 0;
    // Group names sit at depth 1, their values at depth 2; anything nested deeper is dropped while
    // the text around it stays. A later group of the same name replaces an earlier one.
    for (char c : vcpCodes) {
      if (c == '(') {
        ++depth;
      } else if (c == ')') {
        --depth;
        if (depth <= 1) {
          if (AsciiLower(key) == kModelGroup) model = value;
          key.clear();
          value.clear();
        }
      } else if (depth == 1) {
        key += c;
      } else if (depth == 2) {
        value += c;
      }
    }
  }
  return ReplaceText(model, std::string_view("\0", 1), " ", rfReplaceAll | rfIgnoreCase, locale);
}

}  // namespace dimwell
