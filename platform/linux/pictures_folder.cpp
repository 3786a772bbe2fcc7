#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/pictures.h"

namespace platform {
namespace {

// The value of a `XDG_PICTURES_DIR=...` assignment as the shell reads it: double quotes
// dropped, a backslash keeping the character after it, $HOME / ${HOME} expanded.
std::string shellValue(const std::string& raw, const std::string& home) {
  std::string out;
  for (size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '"') continue;
    if (c == '\\' && i + 1 < raw.size()) {
      out += raw[++i];
    } else if (raw.compare(i, 7, "${HOME}") == 0) {
      out += home;
      i += 6;
    } else if (raw.compare(i, 5, "$HOME") == 0) {
      out += home;
      i += 4;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string picturesFolderFrom(const std::string& dirsFile, const char* environment,
                               const std::string& home) {
  std::istringstream lines(dirsFile);
  std::string line, found;
  const std::string key = "XDG_PICTURES_DIR=";
  while (std::getline(lines, line)) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    if (line.compare(start, key.size(), key) != 0) continue;
    std::string raw = line.substr(start + key.size());
    while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t' || raw.back() == '\r')) {
      raw.pop_back();
    }
    found = shellValue(raw, home);  // the last assignment wins, as in the shell
  }
  if (!found.empty()) return found;
  if (environment != nullptr && environment[0] != '\0') return environment;
  return home + "/Pictures";
}

std::filesystem::path picturesFolder() {
  const char* homeVariable = std::getenv("HOME");
  const std::string home = homeVariable != nullptr ? homeVariable : "";
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  const std::string config = (configHome != nullptr && configHome[0] != '\0')
                                 ? std::string(configHome)
                                 : home + "/.config";
  std::ifstream file(config + "/user-dirs.dirs");
  std::stringstream text;
  if (file) text << file.rdbuf();
  return picturesFolderFrom(text.str(), std::getenv("XDG_PICTURES_DIR"), home);
}

}  // namespace platform
