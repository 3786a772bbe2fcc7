// Files mapped with CreateFileMapping and MapViewOfFile.
#include "platform/files.h"

#include <windows.h>

namespace platform {

MappedFile::MappedFile(const char* path) {
  if (path == nullptr) return;
  // A folder cannot be opened this way (that needs FILE_FLAG_BACKUP_SEMANTICS), so only files
  // come through; others may read it meanwhile, nobody may write it.
  const HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  LARGE_INTEGER size{};
  if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) && size.QuadPart > 0) {
    const HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping != nullptr) {
      void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
      if (view != nullptr) {
        data_ = static_cast<const uint8_t*>(view);
        size_ = static_cast<size_t>(size.QuadPart);
      }
      // The view keeps the mapping and the file open until it is unmapped.
      CloseHandle(mapping);
    }
  }
  CloseHandle(file);
}

void MappedFile::unmap(const uint8_t* data, size_t) { UnmapViewOfFile(data); }

// Windows names are the native ones: backslashes stay directory separators.
std::string nativePath(const char* windowsName) {
  return windowsName != nullptr ? windowsName : "";
}

}  // namespace platform
