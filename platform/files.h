// Files as the game reads them: whole files mapped read-only, named the Windows way; and small
// files written whole, as the configuration program writes the settings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace platform {

// A read-only mapping of a whole file, released when the object goes. A missing, unreadable,
// non-regular or empty file cannot be mapped: isOpen() is then false and data() null.
// Any thread; the bytes stay valid as long as the object lives.
class MappedFile {
 public:
  MappedFile() = default;
  explicit MappedFile(const char* path);
  ~MappedFile();
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  bool isOpen() const { return data_ != nullptr; }
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  void release();
  // The system's half (the rest is shared, platform/common/mapped_file.cpp): the constructor
  // above, and giving back a mapping it made.
  static void unmap(const uint8_t* data, size_t size);

  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

// Writes `size` bytes as the whole content of `path`: into a new temporary file in the same
// folder, flushed to the disk, then renamed over `path`. Whoever reads `path` meanwhile, or after a
// crash, finds either its old content or all of the new. False when any step fails, with `error`
// naming the step, the file and the system's reason; the temporary file is removed then and
// `path` is untouched. The folder must exist. Any thread.
bool writeFileAtomically(const std::filesystem::path& path, const uint8_t* bytes, size_t size,
                         std::string& error);

// The path to open for a file name written the Windows way: every backslash becomes a
// directory separator. "data\\trees\\pine.bmp" -> "data/trees/pine.bmp". Null gives "".
std::string nativePath(const char* windowsName);

}  // namespace platform
