// Launching a program with ShellExecuteEx and waiting for it with WaitForSingleObject; the
// process's CPU time.
#include <cstdint>
#include <map>
#include <string>

#include "platform/process.h"

#include <windows.h>
// After <windows.h>, which they build on.
#include <shellapi.h>

namespace platform {
namespace {

// The process handles of the programs launched and not yet waited for, by process id.
std::map<long, HANDLE> launched;

bool isFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string executableFolder() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  const std::string full(path, length);
  const size_t separator = full.find_last_of("\\/");
  return separator == std::string::npos ? std::string() : full.substr(0, separator);
}

// The file to hand the shell: a plain name found in the working folder stays as it is, one found
// only beside the game's executable gets that folder's path (the shell would not look there), and
// anything else goes to the shell unchanged, which finds "config" as "config.exe" itself.
std::string locate(const std::string& file) {
  if (file.find_first_of("\\/:") != std::string::npos || isFile(file)) return file;
  const std::string folder = executableFolder();
  if (!folder.empty() && isFile(folder + "\\" + file)) return folder + "\\" + file;
  return file;
}

}  // namespace

bool launchProgram(const char* verb, const char* file, LaunchedProgram& program) {
  program = LaunchedProgram{};
  if (verb == nullptr || std::string(verb) != "open" || file == nullptr || file[0] == '\0') {
    return false;
  }
  const std::string target = locate(file);
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = "open";
  info.lpFile = target.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExA(&info) || info.hProcess == nullptr) return false;
  const long id = long(GetProcessId(info.hProcess));
  if (id == 0) {
    CloseHandle(info.hProcess);
    return false;
  }
  launched[id] = info.hProcess;
  program.id = id;
  return true;
}

bool waitForProgram(LaunchedProgram& program) {
  const auto found = launched.find(program.id);
  program = LaunchedProgram{};
  if (found == launched.end()) return false;
  const HANDLE process = found->second;
  launched.erase(found);
  const bool ended = WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

// Kernel and user time of every thread the process has had, in 100 ns units (Windows adds them up
// at each scheduler tick, so they move in steps of about 15.6 ms).
double processCpuSeconds() {
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
  const auto units = [](const FILETIME& time) {
    return (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  };
  return double(units(kernel) + units(user)) * 1e-7;
}

}  // namespace platform
