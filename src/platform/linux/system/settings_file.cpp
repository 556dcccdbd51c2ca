#include "platform/linux/system/settings_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>

namespace dimwell::linux_platform {
namespace {

// The type markers of the earlier form; a number's data must be one of its width.
enum class Type { Text, DWord, QWord, Other };

struct TypeTag {
  std::string_view tag;
  Type type;
};

constexpr std::array<TypeTag, 7> kTypeTags = {{
    {"sz", Type::Text},
    {"expand_sz", Type::Text},
    {"dword", Type::DWord},
    {"qword", Type::QWord},
    {"binary", Type::Other},
    {"multi_sz", Type::Other},
    {"other", Type::Other},
}};

constexpr std::string_view kHeader =
    "# Dimwell settings: one value a line, \"<name>=<data>\". Written by the program;\n"
    "# a line it cannot read is ignored and kept as it is.\n";

constexpr char kEscape = '\\';
constexpr char kNameEnd = '=';
constexpr char kComment = '#';
constexpr unsigned char kDelete = 0x7F;
constexpr unsigned char kFirstPrintable = 0x20;
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Length of the well-formed UTF-8 sequence starting at `pos` (Unicode's table of well-formed byte
// sequences: no overlong forms, no surrogates, nothing beyond U+10FFFF); 0 when there is none.
size_t Utf8SequenceLength(std::string_view text, size_t pos) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (pos + length > text.size()) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

bool IsControl(unsigned char c) {
  return c < kFirstPrintable || c == kDelete;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

void AppendEscaped(std::string& out, std::string_view text, bool inName) {
  for (size_t pos = 0; pos < text.size();) {
    const char c = text[pos];
    const auto u = static_cast<unsigned char>(c);
    if (inName && c == ' ') {
      // A name never holds a raw blank: a blank before the "=" marks a line of the earlier form.
      out += "\\x20";
    } else if (inName && pos == 0 && c == kComment) {
      // A line that starts with the comment sign is a comment, never a value.
      out += "\\x23";
    } else if (c == kEscape || (inName && c == kNameEnd)) {
      out += kEscape;
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (const size_t length = Utf8SequenceLength(text, pos); length > 0 && !IsControl(u)) {
      out.append(text.substr(pos, length));
      pos += length;
      continue;
    } else {
      out += "\\x";
      out += kHexDigits[u >> 4];
      out += kHexDigits[u & 0xF];
    }
    ++pos;
  }
}

// Decodes the escapes of `field` (the part of a line after the type tag). With `stopAtName` the
// decoding ends at the first unescaped "=" and `end` tells where it was; without, the whole field
// is decoded. Returns the reason on failure.
std::optional<std::string_view> Unescape(std::string_view field, bool stopAtName, std::string& out,
                                         size_t& end) {
  for (size_t pos = 0; pos < field.size();) {
    const char c = field[pos];
    if (stopAtName && c == kNameEnd) {
      end = pos;
      return std::nullopt;
    }
    if (c != kEscape) {
      const size_t length = Utf8SequenceLength(field, pos);
      if (length == 0 || IsControl(static_cast<unsigned char>(c)))
        return "raw control or non-UTF-8 byte";
      out.append(field.substr(pos, length));
      pos += length;
      continue;
    }
    if (pos + 1 >= field.size()) return "escape at the end of the line";
    const char kind = field[pos + 1];
    pos += 2;
    switch (kind) {
      case kEscape:
      case kNameEnd:
        out += kind;
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'x': {
        const int high = pos < field.size() ? HexValue(field[pos]) : -1;
        const int low = pos + 1 < field.size() ? HexValue(field[pos + 1]) : -1;
        if (high < 0 || low < 0) return "bad \\x escape";
        out += static_cast<char>(high * 16 + low);
        pos += 2;
        break;
      }
      default:
        return "unknown escape";
    }
  }
  if (stopAtName) return "no \"=\" after the name";
  end = field.size();
  return std::nullopt;
}

std::optional<uint64_t> ParseNumber(std::string_view text, uint64_t max) {
  uint64_t number = 0;
  const char* last = text.data() + text.size();
  // from_chars takes digits only here (unsigned: no sign); overflow is an error.
  const auto [stop, error] = std::from_chars(text.data(), last, number);
  if (text.empty() || error != std::errc() || stop != last || number > max) return std::nullopt;
  return number;
}

// A line of the earlier form, "<type> <name>=<data>"; the reason when it is damaged.
std::optional<std::string_view> ParseTypedLine(std::string_view line, size_t space,
                                               SettingsEntry& entry) {
  const std::string_view tag = line.substr(0, space);
  const auto known = std::find_if(kTypeTags.begin(), kTypeTags.end(),
                                  [&](const TypeTag& t) { return t.tag == tag; });
  if (known == kTypeTags.end()) return "unknown type";
  entry.old = known->type == Type::Text ? OldType::Text : OldType::Other;

  const std::string_view field = line.substr(space + 1);
  size_t nameEnd = 0;
  if (auto bad = Unescape(field, true, entry.name, nameEnd)) return bad;
  // The plain form has no line for a nameless value, and no setting is nameless.
  if (entry.name.empty()) return "no name";
  size_t dataEnd = 0;
  if (auto bad = Unescape(field.substr(nameEnd + 1), false, entry.text, dataEnd)) return bad;
  if (known->type != Type::DWord && known->type != Type::QWord) return std::nullopt;
  const uint64_t max = known->type == Type::DWord ? std::numeric_limits<uint32_t>::max()
                                                  : std::numeric_limits<uint64_t>::max();
  if (!ParseNumber(entry.text, max)) return "not a number of its type";
  return std::nullopt;
}

// One value line; the reason when it is damaged. A blank before the first "=" marks the earlier
// form (a name never holds one).
std::optional<std::string_view> ParseLine(std::string_view line, SettingsEntry& entry) {
  const size_t space = line.find(' ');
  if (space != std::string_view::npos && space < line.find(kNameEnd))
    return ParseTypedLine(line, space, entry);
  size_t nameEnd = 0;
  if (auto bad = Unescape(line, true, entry.name, nameEnd)) return bad;
  if (entry.name.empty()) return "no name";
  size_t dataEnd = 0;
  return Unescape(line.substr(nameEnd + 1), false, entry.text, dataEnd);
}

// The line of `name` holding `text`, with its line end; nullopt when it would be too long to read
// back.
std::optional<std::string> FormatLine(std::string_view name, std::string_view text) {
  std::string line;
  AppendEscaped(line, name, true);
  line += kNameEnd;
  AppendEscaped(line, text, false);
  if (line.size() > kMaxSettingsLineBytes) return std::nullopt;
  line += '\n';
  return line;
}

}  // namespace

bool SameValueName(std::string_view l, std::string_view r) {
  return std::equal(l.begin(), l.end(), r.begin(), r.end(), [](char a, char b) {
    const auto lower = [](char c) {
      return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    return lower(a) == lower(b);
  });
}

bool SettingsFileReader::Feed(std::string_view bytes) {
  while (!bytes.empty() && !stopped_) {
    if (scanned_ >= kMaxSettingsScanBytes) {
      StopReading();
      break;
    }
    const size_t room =
        static_cast<size_t>(std::min<uint64_t>(bytes.size(), kMaxSettingsScanBytes - scanned_));
    const size_t newline = bytes.substr(0, room).find('\n');
    const size_t take = newline == std::string_view::npos ? room : newline;
    // Only the start of an overlong line is held: enough to know it is one, and to report it.
    if (line_.size() <= kMaxSettingsLineBytes) {
      line_.append(bytes.substr(0, std::min(take, kMaxSettingsLineBytes + 1 - line_.size())));
    }
    lineLength_ += take;
    scanned_ += take;
    if (newline == std::string_view::npos) {
      bytes.remove_prefix(take);
      continue;
    }
    ++lineLength_;
    ++scanned_;
    bytes.remove_prefix(take + 1);
    EndLine(true);
  }
  return !stopped_;
}

void SettingsFileReader::StopReading() {
  // Whatever follows the last whole line is not read: reported once and kept as it stands.
  content_.unreadRest = true;
  content_.damage.push_back({lineNumber_ + 1,
                             "the file is too long; the rest is not read and kept as it is",
                             line_.substr(0, std::min(line_.size(), kMaxSettingsLineBytes))});
  stopped_ = true;
}

void SettingsFileReader::EndLine(bool newline) {
  const uint64_t offset = content_.readEnd;
  const uint64_t length = lineLength_;
  // A line costs what it holds and its place in the list of lines.
  const size_t heldBytes =
      static_cast<size_t>(std::min<uint64_t>(length, line_.size())) + sizeof(SettingsLine);
  if (held_ + heldBytes > kMaxSettingsFileBytes) {
    StopReading();
    return;
  }
  held_ += heldBytes;
  ++lineNumber_;
  content_.readEnd += length;
  SettingsLine placed{offset, length, newline, std::nullopt};

  // Held whole (no more than the limit and a carriage return): read; else only its start is held.
  const bool whole = length - (newline ? 1 : 0) == line_.size();
  std::string_view line = line_;
  if (whole && !line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (!line.empty() && line.front() != kComment) {
    SettingsEntry entry;
    std::optional<std::string_view> bad;
    if (!whole || line.size() > kMaxSettingsLineBytes) {
      bad = "line too long";
    } else if (bad = ParseLine(line, entry); !bad) {
      placed.name = entry.name;
      const bool repeated =
          std::any_of(content_.entries.begin(), content_.entries.end(),
                      [&](const SettingsEntry& e) { return SameValueName(e.name, entry.name); });
      if (repeated) bad = "the value is named again";
    }
    if (bad) {
      content_.damage.push_back(
          {lineNumber_, std::string(*bad), std::string(line.substr(0, kMaxSettingsLineBytes))});
    } else {
      content_.entries.push_back(std::move(entry));
    }
  }
  content_.lines.push_back(std::move(placed));
  line_.clear();
  lineLength_ = 0;
}

SettingsFileContent SettingsFileReader::Finish() {
  if (!stopped_ && lineLength_ > 0) EndLine(false);
  return std::move(content_);
}

SettingsFileContent ParseSettingsFile(std::string_view text) {
  SettingsFileReader reader;
  reader.Feed(text);
  return reader.Finish();
}

std::optional<std::string> FormatSettingsFile(const std::vector<SettingsEntry>& entries) {
  std::string file(kHeader);
  for (const SettingsEntry& entry : entries) {
    const std::optional<std::string> line = FormatLine(entry.name, entry.text);
    if (!line) return std::nullopt;
    file += *line;
  }
  if (file.size() > kMaxSettingsFileBytes) return std::nullopt;
  return file;
}

std::optional<std::vector<SettingsPiece>> PlanSettingsChange(
    const SettingsFileContent& content, std::string_view name,
    const std::optional<std::string>& text) {
  return PlanSettingsChanges(content, {{std::string(name), text}});
}

std::optional<std::vector<SettingsPiece>> PlanSettingsChanges(
    const SettingsFileContent& content, const std::vector<SettingsChange>& changes) {
  std::vector<std::optional<std::string>> newLines;
  for (const SettingsChange& change : changes) {
    newLines.emplace_back();
    if (!change.text) continue;
    newLines.back() = FormatLine(change.name, *change.text);
    if (!newLines.back()) return std::nullopt;
  }
  const auto changeOf = [&](std::string_view name) -> std::optional<size_t> {
    for (size_t i = 0; i < changes.size(); ++i) {
      if (SameValueName(changes[i].name, name)) return i;
    }
    return std::nullopt;
  };
  std::vector<SettingsPiece> pieces;
  std::vector<bool> placed(changes.size(), false);
  bool changed = false;
  if (content.lines.empty() && !content.unreadRest)
    pieces.push_back({.text = std::string(kHeader)});
  for (const SettingsLine& line : content.lines) {
    if (const std::optional<size_t> at = line.name ? changeOf(*line.name) : std::nullopt) {
      changed = true;
      if (newLines[*at] && !placed[*at]) pieces.push_back({.text = *newLines[*at]});
      placed[*at] = true;
      continue;
    }
    pieces.push_back({.copy = true, .offset = line.offset, .length = line.length});
    // A last line without its line end gets one, so that a line can follow it.
    if (!line.newline) pieces.push_back({.text = "\n"});
  }
  for (size_t i = 0; i < changes.size(); ++i) {
    if (newLines[i] && !placed[i]) {
      pieces.push_back({.text = *newLines[i]});
      changed = true;
    }
  }
  if (!changed) return std::vector<SettingsPiece>{};
  if (content.unreadRest) {
    pieces.push_back({.copy = true, .offset = content.readEnd, .length = SettingsPiece::kToTheEnd});
  }
  return pieces;
}

std::string ApplySettingsPieces(const std::vector<SettingsPiece>& pieces, std::string_view old) {
  std::string file;
  for (const SettingsPiece& piece : pieces) {
    if (!piece.copy) {
      file += piece.text;
    } else if (piece.offset < old.size()) {
      file += old.substr(static_cast<size_t>(piece.offset),
                         static_cast<size_t>(std::min<uint64_t>(piece.length, old.size())));
    }
  }
  return file;
}

}  // namespace dimwell::linux_platform
