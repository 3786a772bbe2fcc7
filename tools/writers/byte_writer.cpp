/*
 * Writes a byte buffer to a file in binary mode, returning false if opening, writing or closing
 * fails.
 */
#include "tools/writers/byte_writer.h"

#include <cstdio>

namespace writers {

bool writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Close is checked even after a failed write, since unflushed data can fail here.
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

}  // namespace writers
