/*
 * Turns a quoted start command into the text of an autostart entry and reads such a text back into
 * a command. Writing applies two layers, the Exec quoting and then the string escapes of the file;
 * reading undoes them in the reverse order, so a path comes back as it went in. The functions work
 * on strings alone and keep no state; nullopt reports input they refuse.
 */
#include "platform/linux/system/desktop_entry.h"

namespace dimwell::linux_platform {
namespace {

constexpr std::string_view kGroup = "[Desktop Entry]";
constexpr std::string_view kExecKey = "Exec=";
constexpr std::string_view kHiddenKey = "Hidden=";
constexpr std::string_view kQuotedSpecials = "\"`$\\";
constexpr char kQuote = '"';

// The string escapes of a Desktop Entry value: \s \n \t \r \\.
std::optional<std::string> UnescapeValue(std::string_view value) {
  std::string out;
  for (size_t pos = 0; pos < value.size(); ++pos) {
    if (value[pos] != '\\') {
      out += value[pos];
      continue;
    }
    // A backslash at the very end escapes nothing, so the whole value is refused.
    if (++pos == value.size()) return std::nullopt;
    switch (value[pos]) {
      case 's':
        out += ' ';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        return std::nullopt;
    }
  }
  return out;
}

std::string EscapeValue(std::string_view value) {
  std::string out;
  for (const char c : value) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

std::string QuoteExecArgument(std::string_view argument) {
  std::string quoted(1, kQuote);
  for (const char c : argument) {
    if (kQuotedSpecials.find(c) != std::string_view::npos) quoted += '\\';
    // A lone "%" would be read as a field code.
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += kQuote;
  return quoted;
}

std::optional<std::vector<std::string>> SplitExec(std::string_view exec) {
  std::vector<std::string> arguments;
  // Unset between arguments, which tells an empty argument from none: "" in quotes yields an empty
  // string, while a run of blanks yields nothing.
  std::optional<std::string> current;
  bool quoted = false;
  for (size_t pos = 0; pos < exec.size(); ++pos) {
    const char c = exec[pos];
    if (quoted) {
      if (c == kQuote) {
        quoted = false;
      } else if (c == '\\') {
        if (++pos == exec.size() || kQuotedSpecials.find(exec[pos]) == std::string_view::npos)
          return std::nullopt;
        *current += exec[pos];
      } else if (c == '%') {
        if (++pos == exec.size() || exec[pos] != '%') return std::nullopt;
        *current += '%';
      } else {
        *current += c;
      }
    } else if (c == ' ') {
      if (current) arguments.push_back(std::move(*current));
      // A moved-from optional still holds a value; without the reset the next blank would add a
      // spurious argument.
      current.reset();
    } else {
      if (!current) current.emplace();
      if (c == kQuote) {
        quoted = true;
      } else if (c == '%' && pos + 1 < exec.size() && exec[pos + 1] == '%') {
        *current += '%';
        ++pos;
      } else {
        *current += c;
      }
    }
  }
  if (quoted) return std::nullopt;
  if (current) arguments.push_back(std::move(*current));
  return arguments;
}

std::optional<std::string> AutostartEntry(std::string_view command) {
  // Three characters are two quotes and a path of at least one; this also refuses a lone quote,
  // which is both front and back.
  if (command.size() < 3 || command.front() != kQuote || command.back() != kQuote)
    return std::nullopt;
  const std::string_view path = command.substr(1, command.size() - 2);
  // A quote inside means more than one argument, as in "/a" "/b".
  if (path.find(kQuote) != std::string_view::npos) return std::nullopt;
  std::string entry(kGroup);
  entry += "\nType=Application\nName=Dimwell\n";
  entry += kExecKey;
  // The path /a$b is quoted to "/a\$b" and stored as "/a\\$b"; a backslash in the path ends up as
  // four.
  entry += EscapeValue(QuoteExecArgument(path));
  entry += '\n';
  return entry;
}

std::optional<std::string> AutostartCommand(std::string_view entry) {
  bool inGroup = false;
  std::optional<std::string> exec;
  bool hidden = false;
  // After a final newline pos equals the size and one empty line is read; then end + 1 passes the
  // size and ends the loop.
  for (size_t pos = 0; pos <= entry.size();) {
    const size_t newline = entry.find('\n', pos);
    const size_t end = newline == std::string_view::npos ? entry.size() : newline;
    const std::string_view line = entry.substr(pos, end - pos);
    pos = end + 1;
    if (line.starts_with('[')) {
      inGroup = line == kGroup;
    } else if (inGroup && line.starts_with(kExecKey)) {
      // The last Exec line of the group counts, even when its escapes are broken and leave
      // nullopt.
      exec = UnescapeValue(line.substr(kExecKey.size()));
    } else if (inGroup && line.starts_with(kHiddenKey)) {
      hidden = line.substr(kHiddenKey.size()) == "true";
    }
  }
  if (!exec || hidden) return std::nullopt;
  const auto arguments = SplitExec(*exec);
  if (!arguments || arguments->empty()) return std::nullopt;
  std::string command;
  for (const std::string& argument : *arguments) {
    if (!command.empty()) command += ' ';
    command += kQuote;
    command += argument;
    command += kQuote;
  }
  return command;
}

}  // namespace dimwell::linux_platform
