/*
 * Keeps, for each of the 256 keys, an ordered set of holders. A key counts as down while its set
 * is non-empty. A pad's holders share their high 32 bits, so they sit next to each other in that
 * order, and releasePad can drop them as one range.
 */
#include "platform/common/key_holders.h"

namespace platform {

bool KeyHolders::press(uint8_t key, KeyHolder holder) {
  const bool wasHeld = held(key);
  holders_[key].insert(holder);
  return wasHeld;
}

bool KeyHolders::release(uint8_t key, KeyHolder holder) {
  holders_[key].erase(holder);
  return !held(key);
}

bool KeyHolders::holds(uint8_t key, KeyHolder holder) const {
  return holders_[key].count(holder) != 0;
}

std::vector<uint8_t> KeyHolders::releasePad(int32_t pad) {
  const KeyHolder first = padControl(pad, 0);
  // Control -1 sets all 32 low bits, so first..last covers every control number of this pad.
  const KeyHolder last = padControl(pad, -1);  // control bits all set
  std::vector<uint8_t> released;
  for (int key = 0; key < 256; ++key) {
    std::set<KeyHolder>& holders = holders_[key];
    if (holders.empty()) continue;
    const auto from = holders.lower_bound(first);
    const auto to = holders.upper_bound(last);
    if (from == to) continue;
    holders.erase(from, to);
    if (holders.empty()) released.push_back(uint8_t(key));
  }
  return released;
}

KeyHolders& keyHolders() {
  static KeyHolders table;
  return table;
}

}  // namespace platform
