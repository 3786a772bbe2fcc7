/*
 * Turns replay script text into ReplayOp values, runs them against the global game state and
 * prints that state as a dump. parseReplayScript splits each line into words, skips blank and '#'
 * lines, and hands the rest to parseLine, which dispatches on the first word. For `set`, the name
 * is resolved through the SCALARS table or an indexed grid name into a raw pointer, a Target that
 * says how to write through it, and an allowed range. ReplayRunner::run executes the ops in order,
 * counting advancing ticks and dumps. writeDump walks the same SCALARS table, so every dumped
 * scalar can be set by the name it is printed under.
 */
#include "tools/replay/replay_script.h"

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <mutex>
#include <ostream>
#include <sstream>

#include "game/game_state.h"
#include "game/pause.h"
#include "game/random.h"
#include "game/run_state.h"
#include "game/simulation.h"
#include "game/slope.h"
#include "game/virtual_keys.h"

namespace {

// Highest count one `tick` line accepts (the largest int32); a longer run needs several tick
// lines.
constexpr uint64_t MAX_TICKS_PER_LINE = 2147483647;

// One spelling accepted on a `keys` line and the virtual-key code it holds down.
struct KeyName {
  const char* name;
  uint8_t code;
};

// The unknown-key message in parseLine spells these names out by hand, so a change here must be
// made there too.
constexpr KeyName KEY_NAMES[] = {
    {"ESC", KEY_ESCAPE}, {"SHIFT", KEY_SHIFT},       {"UP", KEY_UP},
    {"DOWN", KEY_DOWN},  {"LEFT", KEY_LEFT},         {"RIGHT", KEY_RIGHT},
    {"ADD", KEY_ADD},    {"SUBTRACT", KEY_SUBTRACT}, {"A", KEY_A},
};

// The scalars of a dump, in dump order. Every one can also be set.
struct Scalar {
  const char* name;
  ReplayOp::Target target;
  // What this points to depends on target: a float for Float, an int16_t for Int16, a
  // std::atomic<int32_t> for QuitFlag and a uint32_t for Seed; run and writeDump cast by that
  // rule.
  void* variable;
  int64_t min;  // accepted range of an integer value
  int64_t max;
};

// Row order is the order of a dump's scalar lines. Float rows carry 0..0 because parseSet never
// range-checks a float.
const Scalar SCALARS[] = {
    {"skierX", ReplayOp::Target::Float, &skierX, 0, 0},
    {"heading", ReplayOp::Target::Float, &heading, 0, 0},
    {"speed", ReplayOp::Target::Float, &speed, 0, 0},
    {"skiing", ReplayOp::Target::Int16, &skiing, INT16_MIN, INT16_MAX},
    {"crashTimer", ReplayOp::Target::Int16, &crashTimer, INT16_MIN, INT16_MAX},
    {"crashTilt", ReplayOp::Target::Float, &crashTilt, 0, 0},
    {"crashCount", ReplayOp::Target::Int16, &crashCount, INT16_MIN, INT16_MAX},
    {"legYawRight", ReplayOp::Target::Float, &legYawRight, 0, 0},
    {"legYawLeft", ReplayOp::Target::Float, &legYawLeft, 0, 0},
    {"headPitch", ReplayOp::Target::Float, &headPitch, 0, 0},
    {"headYaw", ReplayOp::Target::Float, &headYaw, 0, 0},
    {"headPitchTarget", ReplayOp::Target::Float, &headPitchTarget, 0, 0},
    {"headYawTarget", ReplayOp::Target::Float, &headYawTarget, 0, 0},
    {"lookCountdown", ReplayOp::Target::Int16, &lookCountdown, INT16_MIN, INT16_MAX},
    {"cameraDistance", ReplayOp::Target::Float, &cameraDistance, 0, 0},
    {"articulatedSkier", ReplayOp::Target::Int16, &articulatedSkier, INT16_MIN, INT16_MAX},
    {"upLatch", ReplayOp::Target::Int16, &upLatch, INT16_MIN, INT16_MAX},
    {"downHold", ReplayOp::Target::Int16, &downHold, INT16_MIN, INT16_MAX},
    {"articulatedLatch", ReplayOp::Target::Int16, &articulatedLatch, INT16_MIN, INT16_MAX},
    {"brakeShift", ReplayOp::Target::Int16, &brakeShift, INT16_MIN, INT16_MAX},
    {"scrollOffset", ReplayOp::Target::Float, &scrollOffset, 0, 0},
    {"rowsCovered", ReplayOp::Target::Int16, &rowsCovered, INT16_MIN, INT16_MAX},
    // The slope generator relies on the edge staying within 9..22; so does the get-up search.
    {"nextPisteEdge", ReplayOp::Target::Int16, &nextPisteEdge, 9, 22},
    {"quitRequested", ReplayOp::Target::QuitFlag, &quitRequested, INT32_MIN, INT32_MAX},
    {"randSeed", ReplayOp::Target::Seed, &randSeed, 0, UINT32_MAX},
};

// A token as it may be quoted in a message: control and non-ASCII bytes as \xHH.
std::string quoted(const std::string& token) {
  // Example: a token holding 'a', a tab and 'b' is returned as 'a\x09b', quotes included.
  std::string out = "'";
  for (unsigned char ch : token) {
    // Only printable ASCII, 0x20..0x7E, is copied as it is.
    if (ch >= 0x20 && ch < 0x7F) {
      out += static_cast<char>(ch);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", ch);
      out += buf;
    }
  }
  return out + "'";
}

// False for an empty remainder, so "", "-" and "+" are never taken as numbers.
bool isDigits(const std::string& s, size_t from = 0) {
  if (from >= s.size()) return false;
  for (size_t i = from; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
  }
  return true;
}

// A decimal integer with an optional sign, within min..max.
bool parseInteger(const std::string& s, int64_t min, int64_t max, int64_t& value) {
  const size_t digitsFrom = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
  // Capping the digits at 18 keeps every accepted string below 10^18, so strtoll cannot overflow
  // int64 and the range check below sees the true value.
  if (!isDigits(s, digitsFrom) || s.size() - digitsFrom > 18) return false;
  value = std::strtoll(s.c_str(), nullptr, 10);
  return value >= min && value <= max;
}

// Any decimal integer, possibly negative or beyond 32 bits, reduced mod 2^32 (unsigned
// arithmetic wraps exactly so).
bool parseSeed(const std::string& s, uint32_t& seed) {
  const bool negative = !s.empty() && s[0] == '-';
  const size_t digitsFrom = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
  if (!isDigits(s, digitsFrom)) return false;
  uint32_t v = 0;
  // Unsigned multiply and add wrap mod 2^32 at every step, so any number of digits is accepted;
  // "4294967296" gives 0.
  for (size_t i = digitsFrom; i < s.size(); ++i) v = v * 10u + static_cast<uint32_t>(s[i] - '0');
  // Example: "-1" gives v = 1 and seed = 0u - 1 = 4294967295.
  seed = negative ? 0u - v : v;
  return true;
}

int hexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// "0xHHHHHHHH" (exactly eight hex digits) as the bits of a float, or a plain decimal such as
// -7.5, 1e-3 or .25, rounded once to single precision. No inf, nan or hex-float spellings.
bool parseFloat(const std::string& s, float& value) {
  // The hex form needs exactly ten characters, so "0x1" falls through to the decimal scan, where
  // the 'x' makes it fail.
  if (s.size() == 10 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    uint32_t bits = 0;
    for (size_t i = 2; i < s.size(); ++i) {
      const int d = hexDigit(s[i]);
      if (d < 0) return false;
      // Digits are taken most significant first, so the text reads as the 32-bit pattern written
      // big-end first; memcpy then reinterprets those bits as the float.
      bits = bits << 4 | static_cast<uint32_t>(d);
    }
    std::memcpy(&value, &bits, sizeof value);
    return true;
  }
  size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  // Counts digits on both sides of the point, so "5." and ".25" pass while "." alone, "inf" and
  // "nan" fail here.
  size_t mantissaDigits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++mantissaDigits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++mantissaDigits;
  }
  if (mantissaDigits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    // An exponent needs at least one digit after its optional sign, so "1e" and "1e+" are
    // rejected.
    if (!isDigits(s.substr(i))) return false;
    i = s.size();
  }
  // Anything left over, such as "1.5f" or "1,5", fails.
  if (i != s.size()) return false;
  // errno is cleared so that an ERANGE left by an earlier call is not mistaken for this one.
  errno = 0;
  value = std::strtof(s.c_str(), nullptr);  // rounds the decimal to single precision once
  // Only overflow to infinity is refused; an underflowing value such as 1e-60 is accepted with the
  // result strtof rounds it to.
  if (errno == ERANGE && (value == HUGE_VALF || value == -HUGE_VALF)) return false;
  return true;
}

// "tileTree[c][r]" / "tileVariant[c][r]" -> c, r; "pisteEdge[r]" -> r. Returns false when
// `name` does not start with `prefix`; sets `error` when it does but is malformed.
bool parseIndex(const std::string& name, const std::string& prefix, int count, int limit,
                int* index, std::string& error) {
  // A name such as "tileTreeX" still matches the prefix and then fails as malformed, which ends
  // the prefix search in parseSet.
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  size_t pos = prefix.size();
  for (int k = 0; k < count; ++k) {
    // With two indices, the first is the column and is bounded by GRID_COLUMNS; the row, and a
    // single index, use limit.
    const int bound = (k == 0 && count == 2) ? GRID_COLUMNS : limit;
    if (pos >= name.size() || name[pos] != '[') {
      error = "malformed index in " + quoted(name);
      return true;
    }
    const size_t close = name.find(']', pos);
    const std::string digits = close == std::string::npos ? ""
                                                          : name.substr(pos + 1, close - pos - 1);
    // Only plain digits are allowed, so no index is negative, and four digits keep atoi well
    // within int.
    if (!isDigits(digits) || digits.size() > 4) {
      error = "malformed index in " + quoted(name);
      return true;
    }
    index[k] = std::atoi(digits.c_str());
    // An index equal to the bound is out of range; the message gives the valid span as 0..bound-1.
    if (index[k] >= bound) {
      error = "index " + digits + " out of range 0.." + std::to_string(bound - 1) + " in " +
              quoted(name);
      return true;
    }
    pos = close + 1;
  }
  // Text after the last ']', as in "pisteEdge[3]x", makes the name malformed; a missing second
  // index ("tileTree[1]") fails in the loop above.
  if (pos != name.size()) error = "malformed index in " + quoted(name);
  return true;
}

bool parseSet(const std::vector<std::string>& words, ReplayOp& op, std::string& error) {
  if (words.size() != 3) {
    error = "'set' takes a variable and a value";
    return false;
  }
  const std::string& name = words[1];
  const std::string& text = words[2];
  op.kind = ReplayOp::Kind::Set;

  int64_t min = 0, max = 0;
  bool found = false;
  // Scalar names are tried first; they are distinct, so at most one row matches.
  for (const Scalar& s : SCALARS) {
    if (name == s.name) {
      op.target = s.target;
      op.variable = s.variable;
      min = s.min;
      max = s.max;
      found = true;
    }
  }
  int index[2] = {0, 0};
  std::string indexError;
  // parseIndex returns true once the prefix matches, even on error, so the first matching prefix
  // ends the chain and its error is the one reported.
  if (!found && parseIndex(name, "tileTree", 2, GRID_ROWS, index, indexError)) {
    if (!indexError.empty()) return error = indexError, false;
    op.target = ReplayOp::Target::Int16;
    op.variable = &tileTree[index[0]][index[1]];
    // Tree types 0..10 and, below, snow variants 0..9 are the same ranges the snapshot tool
    // requires before it draws a frame.
    min = 0, max = 10, found = true;
  } else if (!found && parseIndex(name, "tileVariant", 2, GRID_ROWS, index, indexError)) {
    if (!indexError.empty()) return error = indexError, false;
    op.target = ReplayOp::Target::Int16;
    op.variable = &tileVariant[index[0]][index[1]];
    min = 0, max = 9, found = true;
  } else if (!found && parseIndex(name, "pisteEdge", 1, GRID_ROWS, index, indexError)) {
    if (!indexError.empty()) return error = indexError, false;
    op.target = ReplayOp::Target::Int16;
    op.variable = &pisteEdge[index[0]];
    // The same 9..22 range the table enforces for nextPisteEdge.
    min = 9, max = 22, found = true;
  }
  if (!found) {
    error = "unknown variable " + quoted(name);
    return false;
  }

  // Float targets skip min and max and accept any finite float parseFloat allows.
  if (op.target == ReplayOp::Target::Float) {
    if (!parseFloat(text, op.floatValue)) {
      error = "bad float " + quoted(text) + " for " + name + " (a decimal or 0xHHHHHHHH)";
      return false;
    }
  } else if (!parseInteger(text, min, max, op.intValue)) {
    error = "bad value " + quoted(text) + " for " + name + " (an integer in " +
            std::to_string(min) + ".." + std::to_string(max) + ")";
    return false;
  }
  return true;
}

// Expects at least one word; parseReplayScript skips empty lines before calling.
bool parseLine(const std::vector<std::string>& words, ReplayOp& op, std::string& error) {
  const std::string& verb = words[0];
  if (verb == "init") {
    if (words.size() != 2 || !parseSeed(words[1], op.seed)) {
      error = "'init' takes one decimal seed";
      return false;
    }
    op.kind = ReplayOp::Kind::Init;
  } else if (verb == "keys") {
    op.kind = ReplayOp::Kind::Keys;
    // A `keys` line with no names is valid; run then releases every key.
    for (size_t i = 1; i < words.size(); ++i) {
      bool known = false;
      for (const KeyName& k : KEY_NAMES) {
        // A name given twice is pushed twice, which only stores 1 to the same key twice.
        if (words[i] == k.name) {
          op.keyCodes.push_back(k.code);
          known = true;
        }
      }
      if (!known) {
        error = "unknown key " + quoted(words[i]) +
                " (keys are ESC SHIFT UP DOWN LEFT RIGHT ADD SUBTRACT A)";
        return false;
      }
    }
  } else if (verb == "tick") {
    int64_t n = 0;
    // A count of 0 is accepted and runs no ticks.
    if (words.size() != 2 || !parseInteger(words[1], 0, MAX_TICKS_PER_LINE, n)) {
      error = "'tick' takes a count in 0.." + std::to_string(MAX_TICKS_PER_LINE);
      return false;
    }
    op.kind = ReplayOp::Kind::Tick;
    op.count = static_cast<uint64_t>(n);
  } else if (verb == "scroll" || verb == "dump" || verb == "pause") {
    if (words.size() != 1) {
      error = quoted(verb) + " takes no arguments";
      return false;
    }
    op.kind = verb == "scroll" ? ReplayOp::Kind::Scroll
              : verb == "dump" ? ReplayOp::Kind::Dump
                               : ReplayOp::Kind::Pause;
  } else if (verb == "set") {
    return parseSet(words, op, error);
  } else {
    error = "unknown operation " + quoted(verb);
    return false;
  }
  return true;
}

std::vector<std::string> splitWords(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  // Space, tab and carriage return all separate words, so a line with CRLF endings parses like one
  // with LF.
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

void writeFloat(std::ostream& out, const char* name, float value) {
  uint32_t bits;
  // The bit pattern is printed next to the value so a dump can be fed back exactly through `set
  // NAME 0xHHHHHHHH`.
  std::memcpy(&bits, &value, sizeof bits);
  char buf[96];
  // %.9g gives nine significant digits, enough to tell any two single-precision values apart.
  std::snprintf(buf, sizeof buf, "%s=0x%08" PRIx32 " %.9g\n", name, bits,
                static_cast<double>(value));
  out << buf;
}

void writeGrid(std::ostream& out, const char* title,
               const int16_t (&grid)[GRID_COLUMNS][GRID_ROWS]) {
  static const char DIGITS[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  out << title << '\n';
  for (int r = 0; r < GRID_ROWS; ++r) {
    // Three bytes for the row number and its space, one per column, then the newline and the
    // terminator.
    char line[GRID_COLUMNS + 5];
    // "%02d " fills the first three bytes; the terminator snprintf puts after them is overwritten
    // by the first column.
    std::snprintf(line, sizeof line, "%02d ", r);
    for (int c = 0; c < GRID_COLUMNS; ++c) {
      // The grid is indexed column first, but each printed line is one row across all columns.
      const int v = grid[c][r];
      // Values 0..35 print as one base-36 digit; anything else prints as '?'.
      line[3 + c] = (v >= 0 && v < 36) ? DIGITS[v] : '?';
    }
    line[3 + GRID_COLUMNS] = '\n';
    line[4 + GRID_COLUMNS] = '\0';
    out << line;
  }
}

}  // namespace

// Ops are appended, so anything already in script stays ahead of them.
bool parseReplayScript(std::istream& in, ReplayScript& script, std::string& error) {
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Blank and comment lines are counted too, so "line N" in a message is the line in the file.
    ++number;
    const std::vector<std::string> words = splitWords(line);
    // '#' counts only as the first character of the first word, so an indented comment is skipped
    // but "init 1 # x" is an error.
    if (words.empty() || words[0][0] == '#') continue;
    ReplayOp op;
    op.line = number;
    std::string why;
    if (!parseLine(words, op, why)) {
      error = "line " + std::to_string(number) + ": " + why;
      return false;
    }
    script.ops.push_back(std::move(op));
  }
  // bad() is set only by a failed read, not by reaching the end; number + 1 names the line that
  // could not be read.
  if (in.bad()) {
    error = "line " + std::to_string(number + 1) + ": read error";
    return false;
  }
  return true;
}

bool parseReplayScript(const std::string& text, ReplayScript& script, std::string& error) {
  std::istringstream in(text);
  return parseReplayScript(in, script, error);
}

void ReplayRunner::run(const ReplayScript& script, std::ostream& out) {
  // Runs every op in order; a run never stops early.
  for (const ReplayOp& op : script.ops) run(op, out);
}

void ReplayRunner::run(const ReplayOp& op, std::ostream& out) {
  if (op.kind == ReplayOp::Kind::Tick) {
    for (uint64_t i = 0; i < op.count; ++i) {
      // ticks_ grows only for ticks where runTimerTick returns true, which the header ties to the
      // game not being paused.
      if (runTimerTick()) ++ticks_;
    }
    return;
  }
  if (op.kind == ReplayOp::Kind::Pause) {
    togglePause();  // as the window procedure does on a press; the state is not touched
    return;
  }
  // The lock is held for the rest of this op only; Tick and Pause have already returned without
  // it.
  std::lock_guard<std::mutex> lock(gameLock);
  switch (op.kind) {
    case ReplayOp::Kind::Init:
      // The seed is set before resetRunState runs, so the reset happens with the script's seed in
      // place; the run also starts unpaused and ticks_ restarts at 0.
      seedRandom(op.seed);
      setPaused(false);
      resetRunState();
      ticks_ = 0;
      break;
    case ReplayOp::Kind::Keys:
      // Every key is released first, so a `keys` line gives the whole set held down, not a change
      // to it.
      for (auto& key : keys) key.store(0);
      for (uint8_t code : op.keyCodes) keys[code].store(1);
      break;
    case ReplayOp::Kind::Scroll: scrollSlope(); break;
    case ReplayOp::Kind::Set:
      switch (op.target) {
        case ReplayOp::Target::Float: *static_cast<float*>(op.variable) = op.floatValue; break;
        case ReplayOp::Target::Int16:
          *static_cast<int16_t*>(op.variable) = static_cast<int16_t>(op.intValue);
          break;
        case ReplayOp::Target::QuitFlag:
          static_cast<std::atomic<int32_t>*>(op.variable)->store(static_cast<int32_t>(op.intValue));
          break;
        case ReplayOp::Target::Seed:
          *static_cast<uint32_t*>(op.variable) = static_cast<uint32_t>(op.intValue);
          break;
      }
      break;
    // dumps_ is incremented before use, so the first dump is numbered 1.
    case ReplayOp::Kind::Dump: writeDump(out, ++dumps_, ticks_); break;
    // Both were handled above; listed only so the switch covers every Kind.
    case ReplayOp::Kind::Tick:
    case ReplayOp::Kind::Pause: break;
  }
}

// Scalars are printed in table order, then the two grids, then all edges on one space-separated
// line.
void writeDump(std::ostream& out, int dumpNumber, uint64_t tick) {
  out << "--- dump " << dumpNumber << " tick=" << tick << '\n';
  for (const Scalar& s : SCALARS) {
    switch (s.target) {
      case ReplayOp::Target::Float:
        writeFloat(out, s.name, *static_cast<const float*>(s.variable));
        break;
      case ReplayOp::Target::Int16:
        out << s.name << '=' << *static_cast<const int16_t*>(s.variable) << '\n';
        break;
      case ReplayOp::Target::QuitFlag:
        out << s.name << '=' << static_cast<const std::atomic<int32_t>*>(s.variable)->load()
            << '\n';
        break;
      case ReplayOp::Target::Seed:
        out << s.name << '=' << *static_cast<const uint32_t*>(s.variable) << '\n';
        break;
    }
  }
  writeGrid(out, "tileTree", tileTree);
  writeGrid(out, "tileVariant", tileVariant);
  out << "pisteEdge=";
  for (int r = 0; r < GRID_ROWS; ++r) out << (r ? " " : "") << pisteEdge[r];
  out << '\n';
}
