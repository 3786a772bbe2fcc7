// Replay scripts: a headless way to drive the deterministic core, one operation a line.
//
//   init SEED        seed the generator (SEED mod 2^32), reset the run, generate the slope,
//                    not paused
//   keys K ...       these keys down, every other key up (ESC SHIFT UP DOWN LEFT RIGHT ADD
//                    SUBTRACT A)
//   tick N           N ticks of the timer; while paused they only watch Escape, leave the
//                    state alone and are not counted in a dump's tick=
//   pause            a press of the pause key: paused to running or running to paused
//   scroll           one scrollSlope
//   set VAR VALUE    overwrite one scalar of the dump, randSeed, tileTree[c][r],
//                    tileVariant[c][r] or pisteEdge[r]; floats as a decimal or 0xHHHHHHHH bits
//   dump             print the state (see writeDump)
//
// Blank lines and lines starting with '#' are skipped. A whole script is parsed before any of
// it runs, so a bad line anywhere runs nothing. A script runs on one thread, which holds
// gameLock for each operation it runs.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

struct ReplayOp {
  enum class Kind { Init, Keys, Tick, Scroll, Set, Dump, Pause };
  // What a `set` writes to.
  enum class Target { Float, Int16, QuitFlag, Seed };

  Kind kind = Kind::Dump;
  int line = 0;                   // 1-based line of the script
  uint32_t seed = 0;              // init
  std::vector<uint8_t> keyCodes;  // keys: virtual-key codes to hold down
  uint64_t count = 0;             // tick
  Target target = Target::Float;  // set
  void* variable = nullptr;       // set: the float, int16_t, quit flag or seed to write
  float floatValue = 0.0f;        // set, Target::Float
  int64_t intValue = 0;           // set, every other target
};

struct ReplayScript {
  std::vector<ReplayOp> ops;
};

// Reads a whole script. On the first bad line returns false with `error` set to
// "line N: what is wrong" and `script` left with the lines before it.
bool parseReplayScript(std::istream& in, ReplayScript& script, std::string& error);
bool parseReplayScript(const std::string& text, ReplayScript& script, std::string& error);

// Runs operations against the global game state, counting dumps and ticks across calls.
class ReplayRunner {
 public:
  void run(const ReplayScript& script, std::ostream& out);
  void run(const ReplayOp& op, std::ostream& out);

  int dumpsWritten() const { return dumps_; }
  // Ticks that advanced the simulation since the last init (paused ticks do not count).
  uint64_t ticksSinceInit() const { return ticks_; }

 private:
  int dumps_ = 0;
  uint64_t ticks_ = 0;
};

// Prints the state: "--- dump K tick=T", one "name=value" line per scalar (floats as
// "0x%08x %.9g" of their bits and value), the tileTree and tileVariant grids as 30 lines
// "RR" + one base-36 digit per column, then "pisteEdge=" and the 30 edges. Caller holds
// gameLock or is alone.
void writeDump(std::ostream& out, int dumpNumber, uint64_t tick);
