// Whole files written through a temporary file in the same folder and MoveFileEx, which replaces
// the old file in one step on the same volume (MOVEFILE_WRITE_THROUGH: it returns once the
// rename is on the disk).
#include <string>

#include "platform/files.h"
#include "platform/folders.h"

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
std::wstring folderOf(const std::filesystem::path& path) {
  const std::filesystem::path folder = path.parent_path();
  return folder.empty() ? L"." : folder.wstring();
}

}  // namespace

bool writeFileAtomically(const std::filesystem::path& path, const uint8_t* bytes, size_t size,
                         std::string& error) {
  // Wide names throughout: the player's folder may have letters no ANSI code page has.
  wchar_t temporaryName[MAX_PATH];
  // Makes an empty file with a name of its own in the folder ("cfg" + hex digits + ".tmp").
  if (GetTempFileNameW(folderOf(path).c_str(), L"cfg", 0, temporaryName) == 0) {
    error = "cannot create a temporary file beside " + shownPath(path) + ": " +
            systemReason(GetLastError());
    return false;
  }
  const std::string temporary = shownPath(temporaryName);
  const HANDLE file = CreateFileW(temporaryName, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = "cannot open " + temporary + ": " + systemReason(GetLastError());
    DeleteFileW(temporaryName);
    return false;
  }
  size_t written = 0;
  while (written < size) {
    DWORD n = 0;
    if (!WriteFile(file, bytes + written, DWORD(size - written), &n, nullptr) || n == 0) {
      error = "cannot write " + temporary + ": " + systemReason(GetLastError());
      CloseHandle(file);
      DeleteFileW(temporaryName);
      return false;
    }
    written += n;
  }
  const bool flushed = FlushFileBuffers(file) != FALSE;
  const DWORD flushError = GetLastError();
  if (!CloseHandle(file) || !flushed) {
    error = "cannot finish writing " + temporary + ": " +
            systemReason(flushed ? GetLastError() : flushError);
    DeleteFileW(temporaryName);
    return false;
  }
  if (!MoveFileExW(temporaryName, path.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = "cannot replace " + shownPath(path) + ": " + systemReason(GetLastError());
    DeleteFileW(temporaryName);
    return false;
  }
  return true;
}

}  // namespace platform
