#include "platform/linux/system/settings_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>

namespace dimwell::linux_platform {
namespace {

using Type = platform::RegistryValue::Type;

struct TypeTag {
  std::string_view tag;
  Type type;
};

constexpr std::array<TypeTag, 7> kTypeTags = {{
    {"sz", Type::Text},
    {"expand_sz", Type::ExpandText},
    {"dword", Type::DWord},
    {"qword", Type::QWord},
    {"binary", Type::Binary},
    {"multi_sz", Type::MultiText},
    {"other", Type::Other},
}};

constexpr std::string_view kHeader =
    "# Dimwell settings: one value a line, \"<type> <name>=<data>\". Written by the program;\n"
    "# a line it cannot read is ignored and dropped at its next write.\n";

constexpr char kEscape = '\\';
constexpr char kNameEnd = '=';
constexpr char kComment = '#';
constexpr unsigned char kDelete = 0x7F;
constexpr unsigned char kFirstPrintable = 0x20;
constexpr char kHexDigits[] = "0123456789ABCDEF";

bool IsNumber(Type type) {
  return type == Type::DWord || type == Type::QWord;
}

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
    if (c == kEscape || (inName && c == kNameEnd)) {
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

// One value line; the reason when it is damaged.
std::optional<std::string_view> ParseLine(std::string_view line, SettingsEntry& entry) {
  const size_t space = line.find(' ');
  if (space == std::string_view::npos) return "no type";
  const std::string_view tag = line.substr(0, space);
  const auto known = std::find_if(kTypeTags.begin(), kTypeTags.end(),
                                  [&](const TypeTag& t) { return t.tag == tag; });
  if (known == kTypeTags.end()) return "unknown type";
  entry.value.type = known->type;

  const std::string_view field = line.substr(space + 1);
  size_t nameEnd = 0;
  if (auto bad = Unescape(field, true, entry.name, nameEnd)) return bad;
  std::string data;
  size_t dataEnd = 0;
  if (auto bad = Unescape(field.substr(nameEnd + 1), false, data, dataEnd)) return bad;

  if (!IsNumber(entry.value.type)) {
    entry.value.text = std::move(data);
    return std::nullopt;
  }
  const uint64_t max = entry.value.type == Type::DWord ? std::numeric_limits<uint32_t>::max()
                                                       : std::numeric_limits<uint64_t>::max();
  const std::optional<uint64_t> number = ParseNumber(data, max);
  if (!number) return "not a number of its type";
  entry.value.number = *number;
  return std::nullopt;
}

std::string_view TagOf(Type type) {
  const auto known = std::find_if(kTypeTags.begin(), kTypeTags.end(),
                                  [&](const TypeTag& t) { return t.type == type; });
  return known->tag;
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

SettingsFileContent ParseSettingsFile(std::string_view text) {
  SettingsFileContent content;
  size_t lineNumber = 0;
  for (size_t pos = 0; pos < text.size();) {
    ++lineNumber;
    const size_t newline = text.find('\n', pos);
    const size_t end = newline == std::string_view::npos ? text.size() : newline;
    if (end > kMaxSettingsFileBytes) {
      content.damage.push_back({lineNumber, "the file is too long; the rest is ignored",
                                std::string(text.substr(pos, kMaxSettingsLineBytes))});
      break;
    }
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == kComment) continue;

    SettingsEntry entry;
    std::optional<std::string_view> bad;
    if (line.size() > kMaxSettingsLineBytes) {
      bad = "line too long";
    } else if (bad = ParseLine(line, entry); !bad) {
      const bool repeated =
          std::any_of(content.entries.begin(), content.entries.end(),
                      [&](const SettingsEntry& e) { return SameValueName(e.name, entry.name); });
      if (repeated) bad = "the value is named again";
    }
    if (bad) {
      content.damage.push_back(
          {lineNumber, std::string(*bad), std::string(line.substr(0, kMaxSettingsLineBytes))});
    } else {
      content.entries.push_back(std::move(entry));
    }
  }
  return content;
}

std::optional<std::string> FormatSettingsFile(const std::vector<SettingsEntry>& entries) {
  std::string file(kHeader);
  for (const SettingsEntry& entry : entries) {
    std::string line(TagOf(entry.value.type));
    line += ' ';
    AppendEscaped(line, entry.name, true);
    line += kNameEnd;
    if (IsNumber(entry.value.type)) {
      line += std::to_string(entry.value.number);
    } else {
      AppendEscaped(line, entry.value.text, false);
    }
    if (line.size() > kMaxSettingsLineBytes) return std::nullopt;
    file += line;
    file += '\n';
  }
  if (file.size() > kMaxSettingsFileBytes) return std::nullopt;
  return file;
}

}  // namespace dimwell::linux_platform
