// Whole files written through a temporary file in the same folder and MoveFileEx, which replaces
// the old file in one step on the same volume (MOVEFILE_WRITE_THROUGH: it returns once the
// rename is on the disk).
#include <string>

#include "platform/files.h"

#include <windows.h>

namespace platform {
namespace {

// The system's own words for an error code, without the line break it ends them with.
std::string systemReason(DWORD code) {
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string reason = length > 0 && text != nullptr ? std::string(text, length)
                                                     : "error " + std::to_string(code);
  if (text != nullptr) LocalFree(text);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == ' ' || reason.back() == '.')) {
    reason.pop_back();
  }
  return reason;
}

// The folder that holds `path` ("." for a bare name), where the temporary file must be for the
// rename to stay on one volume.
std::string folderOf(const std::string& path) {
  const size_t separator = path.find_last_of("\\/");
  if (separator == std::string::npos) return ".";
  if (separator == 0) return path.substr(0, 1);
  return path.substr(0, separator);
}

}  // namespace

bool writeFileAtomically(const std::string& path, const uint8_t* bytes, size_t size,
                         std::string& error) {
  char temporary[MAX_PATH];
  // Makes an empty file with a name of its own in the folder ("cfg" + hex digits + ".tmp").
  if (GetTempFileNameA(folderOf(path).c_str(), "cfg", 0, temporary) == 0) {
    error = "cannot create a temporary file beside " + path + ": " + systemReason(GetLastError());
    return false;
  }
  const HANDLE file = CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = "cannot open " + std::string(temporary) + ": " + systemReason(GetLastError());
    DeleteFileA(temporary);
    return false;
  }
  size_t written = 0;
  while (written < size) {
    DWORD n = 0;
    if (!WriteFile(file, bytes + written, DWORD(size - written), &n, nullptr) || n == 0) {
      error = "cannot write " + std::string(temporary) + ": " + systemReason(GetLastError());
      CloseHandle(file);
      DeleteFileA(temporary);
      return false;
    }
    written += n;
  }
  const bool flushed = FlushFileBuffers(file) != FALSE;
  const DWORD flushError = GetLastError();
  if (!CloseHandle(file) || !flushed) {
    error = "cannot finish writing " + std::string(temporary) + ": " +
            systemReason(flushed ? GetLastError() : flushError);
    DeleteFileA(temporary);
    return false;
  }
  if (!MoveFileExA(temporary, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = "cannot replace " + path + ": " + systemReason(GetLastError());
    DeleteFileA(temporary);
    return false;
  }
  return true;
}

}  // namespace platform
