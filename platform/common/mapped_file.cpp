// What every system's MappedFile shares: who owns a mapping, and its release. The mapping itself
// is the system's (MappedFile's constructor and unmap, beside each backend).
#include <utility>

#include "platform/files.h"

namespace platform {

MappedFile::~MappedFile() { release(); }

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void MappedFile::release() {
  if (data_ != nullptr) unmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace platform
