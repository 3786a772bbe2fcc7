// Little-endian byte output shared by the file writers.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/little_endian.h"

namespace writers {

class ByteWriter {
 public:
  void u8(uint8_t v) { bytes_.push_back(v); }
  void u16(uint16_t v) {
    u8(static_cast<uint8_t>(v));
    u8(static_cast<uint8_t>(v >> 8));
  }
  void u32(uint32_t v) {
    u16(static_cast<uint16_t>(v));
    u16(static_cast<uint16_t>(v >> 16));
  }
  void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
  void f32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    u32(bits);
  }
  void bytes(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + n);
  }
  // A fixed-size text field: the text, cut to size - 1, then NUL bytes up to size.
  void text(const std::string& s, size_t size) {
    size_t n = s.size() < size ? s.size() : size - 1;
    bytes(s.data(), n);
    bytes_.insert(bytes_.end(), size - n, 0);
  }
  // Overwrites 4 bytes at an earlier offset (sizes and offsets known only later).
  void patchU32(size_t at, uint32_t v) { platform::writeU32(&bytes_[at], v); }
  size_t size() const { return bytes_.size(); }
  std::vector<uint8_t>& data() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// Writes bytes to a file, replacing it. Returns false when the file cannot be written.
bool writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace writers
