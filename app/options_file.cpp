#include "app/options_file.h"

#include <fstream>
#include <system_error>
#include <vector>

namespace {

constexpr std::string_view FRAME_RATE_KEY = "frame_rate";
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// What a new file says about itself, before its frame_rate line.
constexpr std::string_view NEW_FILE_HEADER =
    "# Tarnavel 3D options: one \"key = value\" a line; a line that starts with # is a comment.\n"
    "# frame_rate: flat-out (as fast as possible), vsync (in step with the display),\n"
    "#             or at most this many frames a second, 10 to 1000.\n";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The length of the well-formed UTF-8 character at the start of `text`, or 0 when it is not one
// (a stray continuation byte, a cut-off sequence, an overlong form, a surrogate, past U+10FFFF).
size_t utf8Length(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

// Where `text` stops being text: the offset of its first NUL byte or of its first byte that
// does not start a well-formed UTF-8 character; npos when it is all text. `nul` tells which.
size_t firstBinaryByte(std::string_view text, bool& nul) {
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '\0') {
      nul = true;
      return i;
    }
    const size_t length = utf8Length(text.substr(i));
    if (length == 0) {
      nul = false;
      return i;
    }
    i += length;
  }
  return std::string_view::npos;
}

bool isBinary(std::string_view text) {
  bool nul = false;
  return firstBinaryByte(text, nul) != std::string_view::npos;
}

// The text split into lines, without their "\n" or "\r\n"; a last line without an end counts.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// A value as a problem line quotes it: control characters shown as '?', and a long one cut
// (at a character's start) so the line stays one readable line.
std::string quoted(std::string_view value) {
  constexpr size_t MAX_SHOWN = 40;
  std::string shown = "\"";
  size_t i = 0;
  while (i < value.size() && i < MAX_SHOWN) {
    const size_t length = utf8Length(value.substr(i));
    if (length <= 1) {
      const unsigned char c = static_cast<unsigned char>(value[i]);
      shown += c < 0x20 || c == 0x7F ? '?' : char(c);
      ++i;
    } else {
      shown.append(value.substr(i, length));
      i += length;
    }
  }
  if (i < value.size()) shown += "...";
  return shown + "\"";
}

enum class LineKind { Skipped, Setting, NoEquals };

struct Line {
  LineKind kind = LineKind::Skipped;
  std::string_view key;
  std::string_view value;
  size_t valueStart = 0;  // Setting: where the value (after '=' and blanks) starts in the line
};

Line classify(std::string_view line) {
  Line result;
  const std::string_view content = trimmed(line);
  if (content.empty() || content.front() == '#') return result;
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) {
    result.kind = LineKind::NoEquals;
    return result;
  }
  result.kind = LineKind::Setting;
  result.key = trimmed(line.substr(0, equals));
  result.value = trimmed(line.substr(equals + 1));
  result.valueStart = equals + 1;
  while (result.valueStart < line.size() && isBlank(line[result.valueStart])) ++result.valueStart;
  return result;
}

bool parsePace(std::string_view value, FramePace& pace) {
  if (value == "flat-out") {
    pace = FramePace{};
    return true;
  }
  if (value == "vsync") {
    pace = {PaceKind::Display, 0};
    return true;
  }
  int framesPerSecond = 0;
  if (!parseFrameCap(std::string(value), framesPerSecond)) return false;
  pace = frameCap(framesPerSecond);
  return true;
}

OptionsReading fault(const std::string& what) {
  return {FramePace{}, what + "; playing " + describePace(FramePace{})};
}

std::string choicesText() {
  return "flat-out, vsync or a number of frames a second from " + std::to_string(MIN_FRAME_CAP) +
         " to " + std::to_string(MAX_FRAME_CAP);
}

std::string_view withoutByteOrderMark(std::string_view text) {
  if (text.substr(0, BYTE_ORDER_MARK.size()) == BYTE_ORDER_MARK) {
    text.remove_prefix(BYTE_ORDER_MARK.size());
  }
  return text;
}

}  // namespace

OptionsReading parseOptions(std::string_view text) {
  if (text.size() > OPTIONS_FILE_LIMIT) {
    return fault("larger than " + std::to_string(OPTIONS_FILE_LIMIT) + " bytes, so not read");
  }
  bool nul = false;
  const size_t binary = firstBinaryByte(text, nul);
  if (binary != std::string_view::npos) {
    return fault(std::string(nul ? "not a text file (a NUL byte" : "not UTF-8 text (byte") +
                 " at offset " + std::to_string(binary) + ")");
  }
  OptionsReading reading;
  const std::vector<std::string_view> lines = splitLines(withoutByteOrderMark(text));
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string where = "line " + std::to_string(i + 1);
    const Line line = classify(lines[i]);
    if (line.kind == LineKind::NoEquals) {
      return fault(where + " is neither \"key = value\" nor a # comment");
    }
    if (line.kind != LineKind::Setting || line.key != FRAME_RATE_KEY) continue;
    if (line.value.empty())
      return fault(where + ": frame_rate has no value (" + choicesText() + ")");
    if (!parsePace(line.value, reading.pace)) {
      return fault(where + ": frame_rate " + quoted(line.value) + " is not " + choicesText());
    }
  }
  return reading;
}

bool readOptionsText(const std::filesystem::path& path, std::string& text, std::string& error) {
  text.clear();
  std::error_code code;
  const std::filesystem::file_status status = std::filesystem::status(path, code);
  if (status.type() == std::filesystem::file_type::not_found) return true;
  if (code) {
    error = "cannot be read: " + code.message();
    return false;
  }
  if (std::filesystem::is_directory(status)) {
    error = "is a folder, not a file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot be opened for reading";
    return false;
  }
  text.resize(OPTIONS_FILE_LIMIT + 1);
  in.read(text.data(), std::streamsize(text.size()));
  if (in.bad()) {
    text.clear();
    error = "cannot be read";
    return false;
  }
  text.resize(size_t(in.gcount()));
  return true;
}

OptionsReading readOptionsFile(const std::filesystem::path& path) {
  std::string text, error;
  if (!readOptionsText(path, text, error)) return fault(error);
  return parseOptions(text);
}

std::string paceValue(const FramePace& pace) {
  switch (pace.kind) {
    case PaceKind::FlatOut: return "flat-out";
    case PaceKind::Display: return "vsync";
    case PaceKind::Cap: break;
  }
  return std::to_string(pace.framesPerSecond);
}

std::string optionsWithPace(std::string_view oldText, const FramePace& pace) {
  const std::string value = paceValue(pace);
  if (oldText.empty() || oldText.size() > OPTIONS_FILE_LIMIT || isBinary(oldText)) {
    return std::string(NEW_FILE_HEADER) + std::string(FRAME_RATE_KEY) + " = " + value + "\n";
  }
  const std::vector<std::string_view> lines = splitLines(oldText);
  // The last frame_rate line is the one the game went by: it keeps its place.
  size_t kept = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    // The byte order mark is part of the first line's text, so it stays where it was.
    const Line line = classify(i == 0 ? withoutByteOrderMark(lines[i]) : lines[i]);
    if (line.kind == LineKind::Setting && line.key == FRAME_RATE_KEY) kept = i;
  }
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view bom = i == 0 && lines[0].substr(0, BYTE_ORDER_MARK.size()) ==
                                               BYTE_ORDER_MARK
                                     ? BYTE_ORDER_MARK
                                     : std::string_view();
    const std::string_view raw = lines[i].substr(bom.size());
    const Line line = classify(raw);
    text += bom;
    if (line.kind == LineKind::NoEquals) {
      text += "# " + std::string(raw) + "\n";
    } else if (line.kind == LineKind::Setting && line.key == FRAME_RATE_KEY) {
      if (i != kept) continue;
      std::string prefix(raw.substr(0, line.valueStart));
      // An empty "frame_rate =" reads better with the usual space.
      if (line.value.empty() && prefix.back() == '=') prefix += ' ';
      text += prefix + value + "\n";
    } else {
      text += std::string(raw) + "\n";
    }
  }
  if (kept == lines.size()) text += std::string(FRAME_RATE_KEY) + " = " + value + "\n";
  return text;
}
