// The Debian package as a distribution receives it, built as `make package` builds it
// (cpack in the build folder): lintian, appstreamcli, desktop-file-validate and groff find
// nothing to report; every version is the project's. As root, the real .deb is installed with
// apt-get, played by a throwaway user and purged without a trace, after whatever an earlier run
// cut short left of the package and its user has been cleared.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/installed_game.h"
#include "tests/support/files.h"
#include "tests/support/game_run.h"
#include "tests/support/programs.h"
#include "tests/support/x_server.h"

namespace fs = std::filesystem;

namespace {

using testsupport::CommandResult;
using testsupport::quoted;
using testsupport::readWhole;
using testsupport::runCommand;

const fs::path BUILD = BUILD_DIR;
const fs::path SOURCE = SOURCE_DIR;
const std::string VERSION = PROJECT_VERSION;
const std::string APP_ID = "org.tarnavel.Tarnavel";

// The lines of `text` that begin with one of `prefixes`.
std::vector<std::string> linesBeginning(const std::string& text,
                                        const std::vector<std::string>& prefixes) {
  std::vector<std::string> found;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    for (const std::string& prefix : prefixes) {
      if (line.rfind(prefix, 0) == 0) found.push_back(line);
    }
  }
  return found;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The .deb, built once for the whole run the way `make package` builds it, into the build
// folder; empty (and `log` says why) when CPack failed.
fs::path debianPackage(std::string& log) {
  static fs::path built;
  static std::string cpackLog;
  if (built.empty() && cpackLog.empty()) {
    const CommandResult cpack = runCommand("cd " + quoted(BUILD) + " && cpack -G DEB");
    cpackLog = cpack.output.empty() ? "cpack said nothing" : cpack.output;
    const std::string arch = testsupport::shell("dpkg --print-architecture");
    const fs::path deb = BUILD /
                         ("tarnavel_" + VERSION + "_" + arch.substr(0, arch.find('\n')) + ".deb");
    if (cpack.status == 0 && fs::is_regular_file(deb)) built = deb;
  }
  log = cpackLog;
  return built;
}

class Package : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    deb = debianPackage(cpackLog);
    unpacked = new testsupport::ScratchFolder("package");
    if (!deb.empty()) runCommand("dpkg-deb -x " + quoted(deb) + " " + quoted(unpacked->path()));
  }
  static void TearDownTestSuite() {
    delete unpacked;
    unpacked = nullptr;
  }
  void SetUp() override { ASSERT_FALSE(deb.empty()) << cpackLog; }
  void TearDown() override {
    if (HasFailure()) unpacked->keep();
  }
  // A file of the package, as dpkg-deb unpacked it.
  static fs::path file(const std::string& path) { return unpacked->path() / path; }

  static fs::path deb;
  static std::string cpackLog;
  static testsupport::ScratchFolder* unpacked;
};
fs::path Package::deb;
std::string Package::cpackLog;
testsupport::ScratchFolder* Package::unpacked = nullptr;

TEST_F(Package, LintianFindsNoErrorAndNoWarning) {
  const CommandResult lintian = runCommand("lintian --display-info --tag-display-limit 0 " +
                                           quoted(deb));
  // Its full report, informational tags included, for the reader of the test's log.
  std::printf("lintian %s:\n%s", deb.c_str(), lintian.output.c_str());
  EXPECT_EQ(joined(linesBeginning(lintian.output, {"E: ", "W: "})), "");
  EXPECT_EQ(lintian.status, 0);
}

TEST_F(Package, TheMenuEntryAndTheAppStreamEntryValidateAndAgree) {
  const fs::path desktop = file("usr/share/applications/" + APP_ID + ".desktop");
  const fs::path metainfo = file("usr/share/metainfo/" + APP_ID + ".metainfo.xml");
  const CommandResult entry = runCommand("desktop-file-validate " + quoted(desktop));
  EXPECT_EQ(entry.status, 0);
  EXPECT_EQ(entry.output, "");

  const CommandResult appstream = runCommand("appstreamcli validate --no-net " + quoted(metainfo));
  EXPECT_EQ(appstream.status, 0) << appstream.output;
  EXPECT_EQ(joined(linesBeginning(appstream.output, {"E: ", "W: "})), "") << appstream.output;

  // The id names the menu entry, whose icon the package holds and whose program it provides.
  const std::string text = readWhole(metainfo);
  for (const std::string& part :
       {"<id>" + APP_ID + "</id>", "<launchable type=\"desktop-id\">" + APP_ID + ".desktop<",
        std::string("<binary>tarnavel</binary>"), std::string("<content_rating type=\"oars-1.1\""),
        std::string("<project_license>MIT</project_license>")}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }
  EXPECT_TRUE(fs::is_regular_file(file("usr/games/tarnavel")));
  EXPECT_NE(readWhole(desktop).find("\nIcon=tarnavel\n"), std::string::npos);
  EXPECT_TRUE(fs::is_regular_file(file("usr/share/icons/hicolor/256x256/apps/tarnavel.png")));
}

// What each manual page must tell, beside its sections.
struct ManualPage {
  const char* name;
  std::vector<std::string> tells;
};
const ManualPage MANUAL_PAGES[] = {
    {"tarnavel",
     {"SYNOPSIS", "OPTIONS", "KEYS AND PAD BUTTONS", "FILES", "EXIT STATUS", "SIGNALS",
      "ENVIRONMENT", "GUARDIAN", "--window", "--mute", "--version", "F12", "Pause", "QVX.cfg",
      "SDL_VIDEODRIVER", "XDG_CONFIG_HOME", "/usr/share/games/tarnavel/data", "SIGTERM"}},
    {"tarnavel-config",
     {"SYNOPSIS", "OPTIONS", "FILES", "EXIT STATUS", "ENVIRONMENT", "--resolution", "--depth",
      "--refresh", "--list", "--version", "QVX.cfg"}},
};

TEST_F(Package, TheManualPagesAreCompressedAndReadWithoutAWarning) {
  for (const ManualPage& page : MANUAL_PAGES) {
    const fs::path path = file(std::string("usr/share/man/man6/") + page.name + ".6.gz");
    ASSERT_TRUE(fs::is_regular_file(path)) << path;
    // gzip -9n: no file name (flag bit 3) and no time stamp (bytes 4 to 7) in the header, so
    // the package builds the same twice; the extra flags say "best compression" (2).
    const std::string gz = readWhole(path);
    ASSERT_GT(gz.size(), 10u);
    EXPECT_EQ(gz[3] & 0x08, 0) << page.name << ": a file name is stored";
    EXPECT_EQ(gz.substr(4, 4), std::string(4, '\0')) << page.name << ": a time stamp is stored";
    EXPECT_EQ(int(gz[8]), 2) << page.name << ": not gzip -9";
    const CommandResult groff = runCommand("zcat " + quoted(path) +
                                           " | LC_ALL=C.UTF-8 groff -man -ww -z");
    EXPECT_EQ(groff.status, 0) << page.name;
    EXPECT_EQ(groff.output, "") << page.name;
    const CommandResult man = runCommand("MANWIDTH=80 LC_ALL=C.UTF-8 man -l " + quoted(path) +
                                         " | cat");
    EXPECT_EQ(man.status, 0) << man.output;
    for (const std::string& told : page.tells) {
      EXPECT_NE(man.output.find(told), std::string::npos) << page.name << ": " << told;
    }
  }
}

TEST_F(Package, EveryVersionIsTheProjectVersion) {
  EXPECT_EQ(testsupport::shell("dpkg-deb -f " + quoted(deb) + " Version"), VERSION + "\n");
  EXPECT_EQ(runCommand(quoted(file("usr/lib/games/tarnavel/tarnavel")) + " --version").output,
            "tarnavel " + VERSION + "\n");
  EXPECT_EQ(runCommand(quoted(file("usr/lib/games/tarnavel/config")) + " --version").output,
            "config " + VERSION + "\n");
  // The newest release of the changelog and the AppStream entry, and the manual pages.
  const std::string changelog = testsupport::shell(
      "zcat " + quoted(file("usr/share/doc/tarnavel/changelog.gz")));
  EXPECT_EQ(changelog.rfind("tarnavel (" + VERSION + ") ", 0), 0u) << changelog;
  const std::string metainfo = readWhole(file("usr/share/metainfo/" + APP_ID + ".metainfo.xml"));
  EXPECT_NE(metainfo.find("<release version=\"" + VERSION + "\""), std::string::npos);
  for (const ManualPage& page : MANUAL_PAGES) {
    const std::string text = testsupport::shell(
        "zcat " + quoted(file(std::string("usr/share/man/man6/") + page.name + ".6.gz")));
    EXPECT_NE(text.find("\"Tarnavel 3D " + VERSION + "\""), std::string::npos) << page.name;
  }
}

// The targets a build command went through ("Built target NAME" lines of the Makefile build).
std::vector<std::string> targetsBuilt(const std::string& output) {
  std::vector<std::string> names;
  const std::regex built(R"(Built target (\S+))");
  for (std::sregex_iterator at(output.begin(), output.end(), built), end; at != end; ++at) {
    names.push_back((*at)[1].str());
  }
  return names;
}

// CPack builds before it installs into its staging folder: the commands CPACK_INSTALL_COMMANDS
// names, then the build's preinstall target. Together they go through what the package holds and
// no test program or benchmark (which CPack used to build first, every one of them).
TEST_F(Package, CpackBuildsOnlyWhatThePackageHolds) {
  std::vector<std::string> built;
  const std::string config = readWhole(BUILD / "CPackConfig.cmake");
  std::smatch commands;
  if (std::regex_search(config, commands,
                        std::regex(R"re(\nset\(CPACK_INSTALL_COMMANDS "([^"]*)"\))re"))) {
    const CommandResult run = runCommand(commands[1].str() + " 2>&1");
    ASSERT_EQ(run.status, 0) << run.output;
    built = targetsBuilt(run.output);
  }
  const CommandResult preinstall = runCommand("cmake --build " + quoted(BUILD) +
                                              " --target preinstall 2>&1");
  ASSERT_EQ(preinstall.status, 0) << preinstall.output;
  for (const std::string& target : targetsBuilt(preinstall.output)) built.push_back(target);
  for (const char* needed :
       {"tarnavel", "config", "tarnavel_mode_guardian", "game_data", "icon", "install_documents"}) {
    EXPECT_TRUE(std::count(built.begin(), built.end(), needed) > 0) << needed << " not built";
  }
  // The test programs, as CTest runs them.
  const std::string tests =
      runCommand("cd " + quoted(BUILD) + " && ctest --show-only=json-v1").output;
  const std::regex command(R"xx("command"\s*:\s*\[\s*"[^"]*/([^"/]+)")xx");
  int testPrograms = 0;
  for (std::sregex_iterator at(tests.begin(), tests.end(), command), end; at != end; ++at) {
    ++testPrograms;
    const std::string program = (*at)[1].str();
    EXPECT_EQ(std::count(built.begin(), built.end(), program), 0) << program << " built";
  }
  EXPECT_GT(testPrograms, 10);
  for (const std::string& target : built) {
    EXPECT_EQ(target.find("bench"), std::string::npos) << target;
  }
}

// The release's date as the newest changelog entry gives it (its closing line, " -- NAME
// <ADDRESS>  Sun, 13 Dec 2026 06:00:00 +0000"), as YYYY-MM-DD; empty when there is none.
std::string newestChangelogDate(const std::string& changelog) {
  std::smatch found;
  if (!std::regex_search(changelog, found,
                         std::regex(R"(\n -- [^\n]*>  [A-Z][a-z]{2}, ([0-9]{1,2} [A-Z][a-z]{2} )"
                                    R"([0-9]{4}) [0-9:]+ [-+][0-9]{4}\n)"))) {
    return "";
  }
  const std::string date = testsupport::shell("LC_ALL=C date -d '" + found[1].str() + "' +%F");
  return date.substr(0, date.find('\n'));
}

TEST_F(Package, EveryDateIsTheNewestChangelogEntrys) {
  const std::string changelog = testsupport::shell(
      "zcat " + quoted(file("usr/share/doc/tarnavel/changelog.gz")));
  const std::string date = newestChangelogDate(changelog);
  ASSERT_EQ(date.size(), 10u) << "no date on the newest entry:\n" << changelog;
  const std::string metainfo = readWhole(file("usr/share/metainfo/" + APP_ID + ".metainfo.xml"));
  EXPECT_NE(metainfo.find("<release version=\"" + VERSION + "\" date=\"" + date + "\""),
            std::string::npos)
      << date;
  for (const ManualPage& page : MANUAL_PAGES) {
    const std::string text = testsupport::shell(
        "zcat " + quoted(file(std::string("usr/share/man/man6/") + page.name + ".6.gz")));
    std::smatch header;
    ASSERT_TRUE(std::regex_search(text, header, std::regex(R"(\n\.TH \S+ 6 (\S+) )"))) << page.name;
    EXPECT_EQ(header[1].str(), date) << page.name;
  }
}

TEST_F(Package, NamesItsDependenciesAndItsMaintainer) {
  const std::string depends = testsupport::shell("dpkg-deb -f " + quoted(deb) + " Depends");
  // Read from the programs (libOpenGL is what they link for gl*), and libGL, which SDL opens.
  for (const char* library :
       {"libc6", "libsdl2-2.0-0", "libopengl0", "libglu1-mesa", "libstdc++6", "libgl1,"}) {
    EXPECT_NE(depends.find(library), std::string::npos) << library << " in: " << depends;
  }
  EXPECT_NE(depends.find("fonts-dejavu-core"), std::string::npos) << depends;
  EXPECT_EQ(testsupport::shell("dpkg-deb -f " + quoted(deb) + " Package"), "tarnavel\n");
  EXPECT_EQ(testsupport::shell("dpkg-deb -f " + quoted(deb) + " Section"), "games\n");
  EXPECT_EQ(testsupport::shell("dpkg-deb -f " + quoted(deb) + " Maintainer"),
            "The Tarnavel 3D authors <tarnavel@example.org>\n");
  // The copyright file is the machine-readable format, the licence the repository's.
  const std::string copyright = readWhole(file("usr/share/doc/tarnavel/copyright"));
  EXPECT_EQ(copyright.rfind(
                "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/", 0),
            0u);
  EXPECT_NE(copyright.find("License: Expat"), std::string::npos);
  EXPECT_NE(readWhole(SOURCE / "LICENSE").find("The Tarnavel 3D authors"), std::string::npos);
}

// ---- As root: the real package installed, played by a new user, purged. ----

// The comment of the users ThrowawayUser makes, by which a run finds those an earlier one left.
constexpr const char* THROWAWAY_USER_COMMENT = "Tarnavel package test";

// One user of the system's user database, as `getent passwd` lists it.
struct UserEntry {
  std::string name, comment, home;
};

std::vector<UserEntry> systemUsers() {
  std::vector<UserEntry> users;
  std::istringstream lines(testsupport::shell("getent passwd"));
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;  // name:password:uid:gid:comment:home:shell
    std::istringstream parts(line);
    for (std::string field; std::getline(parts, field, ':');) fields.push_back(field);
    if (fields.size() >= 6) users.push_back({fields[0], fields[4], fields[5]});
  }
  return users;
}

// The home folder of the user `name`; empty when there is no such user.
fs::path homeOf(const std::string& name) {
  for (const UserEntry& user : systemUsers()) {
    if (user.name == name) return user.home;
  }
  return {};
}

// A user made for one test and removed with its home when the test ends, however it ends.
class ThrowawayUser {
 public:
  ThrowawayUser() : name_("tarnavel" + std::to_string(getpid())) {
    if (runCommand("useradd --create-home --shell /bin/sh --comment '" +
                   std::string(THROWAWAY_USER_COMMENT) + "' " + name_)
            .status != 0) {
      return;
    }
    home_ = homeOf(name_);
  }
  ~ThrowawayUser() {
    if (!home_.empty() || !homeOf(name_).empty()) {
      runCommand("userdel --force --remove " + name_);
    }
  }
  ThrowawayUser(const ThrowawayUser&) = delete;
  ThrowawayUser& operator=(const ThrowawayUser&) = delete;
  bool made() const { return !home_.empty(); }
  const std::string& name() const { return name_; }
  const fs::path& home() const { return home_; }

 private:
  std::string name_;
  fs::path home_;
};

// The package installed with apt-get, purged when the test ends, however it ends.
class AptInstallation {
 public:
  // Another apt-get on the machine holds the lock for a while; wait for it rather than fail.
  explicit AptInstallation(const fs::path& deb)
      : result_(runCommand("DEBIAN_FRONTEND=noninteractive apt-get install -y "
                           "-o DPkg::Lock::Timeout=600 " +
                           quoted(deb))),
        installed_(true) {}
  ~AptInstallation() {
    if (installed_) purge();
  }
  AptInstallation(const AptInstallation&) = delete;
  AptInstallation& operator=(const AptInstallation&) = delete;
  const CommandResult& result() const { return result_; }
  CommandResult purge() {
    installed_ = false;
    return runCommand(
        "DEBIAN_FRONTEND=noninteractive apt-get purge -y "
        "-o DPkg::Lock::Timeout=600 tarnavel");
  }

 private:
  CommandResult result_;
  bool installed_ = false;
};

// What dpkg says of the package ("install ok installed", "install ok unpacked",
// "deinstall ok config-files", "install reinstreq half-installed", ...); empty when it knows none.
std::string packageStatus() {
  const CommandResult status = runCommand("dpkg-query -W -f='${Status}' tarnavel 2>/dev/null");
  return status.status == 0 ? status.output : std::string();
}

// Whether dpkg holds anything of the package: installed, half installed, or removed with its
// configuration files left (what `apt-get remove` without purge leaves).
bool packageKnown() {
  const std::string status = packageStatus();
  for (const char* state : {" installed", "half-", "config-files", "unpacked", "triggers-"}) {
    if (status.find(state) != std::string::npos) return true;
  }
  return false;
}

// Purges whatever dpkg holds of the package. apt-get waits for another apt-get's lock but refuses
// a package dpkg marked as needing a reinstall (an unpack cut short), which dpkg itself removes.
CommandResult purgePackage() {
  if (packageStatus().find("reinstreq") != std::string::npos) {
    return runCommand("dpkg --purge --force-remove-reinstreq tarnavel");
  }
  return runCommand(
      "DEBIAN_FRONTEND=noninteractive apt-get purge -y -o DPkg::Lock::Timeout=600 tarnavel");
}

// The users ThrowawayUser makes, by their comment.
std::vector<std::string> throwawayUsers() {
  std::vector<std::string> names;
  for (const UserEntry& user : systemUsers()) {
    if (user.comment == THROWAWAY_USER_COMMENT) names.push_back(user.name);
  }
  return names;
}

// Installing the package is this machine's business for one test at a time, whichever build
// folder it runs from: a lock on a file in /run/lock, held from before the test looks at dpkg
// until it has purged the package, and let go by the kernel however the run ends.
class MachineLock {
 public:
  MachineLock()
      : fd_(open("/run/lock/tarnavel-package-test.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    held_ = fd_ >= 0 && flock(fd_, LOCK_EX) == 0;
  }
  ~MachineLock() {
    if (fd_ >= 0) close(fd_);
  }
  MachineLock(const MachineLock&) = delete;
  MachineLock& operator=(const MachineLock&) = delete;
  bool held() const { return held_; }

 private:
  int fd_;
  bool held_ = false;
};

// As root, with the machine to itself: every test here starts from a machine without the package.
// A run killed before it purged (a timeout, Ctrl+C, a lost session) leaves the package installed,
// unpacked or half configured, and its throwaway user; both are cleared here, so that such a run
// costs nothing but its own result. Not root: skipped, or failed under TARNAVEL_REQUIRE_ALL.
class InstalledPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) {
      if (testsupport::everySuiteMustRun()) {
        FAIL() << "not root, and TARNAVEL_REQUIRE_ALL asks every suite to run: installing the "
                  "package needs root";
      }
      GTEST_SKIP() << "needs root: it installs the package and makes a user";
    }
    lock_ = std::make_unique<MachineLock>();
    ASSERT_TRUE(lock_->held()) << "cannot lock /run/lock/tarnavel-package-test.lock";
    clearLeftovers();
  }
  void TearDown() override { lock_.reset(); }

  // Purges a package an earlier run left and removes its users; the test fails when that fails.
  static void clearLeftovers() {
    if (packageKnown()) {
      std::printf("purging the tarnavel package an earlier run left (%s)\n",
                  packageStatus().c_str());
      const CommandResult purged = purgePackage();
      ASSERT_FALSE(packageKnown())
          << "the package left by an earlier run (" << packageStatus() << ") could not be purged:\n"
          << purged.output;
    }
    for (const std::string& name : throwawayUsers()) {
      std::printf("removing the user %s an earlier run left\n", name.c_str());
      const CommandResult removed = runCommand("userdel --force --remove " + name);
      EXPECT_EQ(removed.status, 0) << removed.output;
    }
  }

 private:
  std::unique_ptr<MachineLock> lock_;
};

// A stand-in package named tarnavel whose maintainer scripts fail where dpkg would leave the
// real one half done: `failing` is "postinst" (left half configured) or "preinst" (the unpack
// undone, and its undoing failing too: left half installed, needing a reinstall). Built with
// dpkg-deb into `folder` as `name`.deb; empty when that fails.
fs::path brokenPackage(const testsupport::ScratchFolder& folder, const std::string& name,
                       const std::string& failing) {
  const fs::path tree = folder / name;
  fs::create_directories(tree / "DEBIAN");
  std::ofstream(tree / "DEBIAN" / "control")
      << "Package: tarnavel\nVersion: 0.0.1\nArchitecture: all\n"
         "Maintainer: The Tarnavel 3D authors <tarnavel@example.org>\n"
         "Description: a package test's stand-in that dpkg cannot finish\n";
  const std::string postinst = failing == "postinst" ? "exit 1" : "exit 0";
  const std::string preinst = failing == "preinst" ? "exit 1" : "exit 0";
  std::ofstream(tree / "DEBIAN" / "postinst") << "#!/bin/sh\n" << postinst << "\n";
  std::ofstream(tree / "DEBIAN" / "preinst") << "#!/bin/sh\n" << preinst << "\n";
  // Undoing a failed unpack fails; removing and purging succeed.
  std::ofstream(tree / "DEBIAN" / "postrm")
      << "#!/bin/sh\n[ \"$1\" = abort-install ] && exit 1\nexit 0\n";
  for (const char* script : {"postinst", "preinst", "postrm"}) {
    fs::permissions(tree / "DEBIAN" / script, fs::perms(0755));
  }
  const fs::path deb = folder / (name + ".deb");
  const CommandResult built = runCommand("dpkg-deb --root-owner-group --build " + quoted(tree) +
                                         " " + quoted(deb));
  return built.status == 0 ? deb : fs::path();
}

// What a killed run leaves behind, made on purpose.
struct Leftover {
  const char* name;
  const char* commands;  // run with DEB set to the real package, BROKEN to the stand-in
  const char* failing;   // the stand-in's failing script; null: none is needed
  const char* status;    // dpkg's status of the package afterwards
};
const Leftover LEFTOVERS[] = {
    // Killed after apt-get installed it and before the purge.
    {"Installed", "dpkg --install \"$DEB\"", nullptr, "install ok installed"},
    // Killed between unpacking and configuring.
    {"Unpacked", "dpkg --unpack \"$DEB\"", nullptr, "install ok unpacked"},
    // Configuring went wrong.
    {"HalfConfigured", "dpkg --install \"$BROKEN\" || true", "postinst",
     "install ok half-configured"},
    // Unpacking went wrong, and so did undoing it.
    {"HalfInstalled", "dpkg --install \"$BROKEN\" || true", "preinst",
     "install reinstreq half-installed"},
    // Removed, not purged.
    {"ConfigFiles", "dpkg --install \"$BROKEN\" || true; dpkg --remove tarnavel", "postinst",
     "deinstall ok config-files"},
    // A user whose run never reached its end.
    {"ThrowawayUser", "useradd --comment 'Tarnavel package test' tarnavel1", nullptr, ""},
};

TEST_F(InstalledPackage, ALeftoverOfAKilledRunIsClearedNotSkipped) {
  std::string log;
  const fs::path deb = debianPackage(log);
  ASSERT_FALSE(deb.empty()) << log;
  testsupport::ScratchFolder folder("leftover");
  for (const Leftover& leftover : LEFTOVERS) {
    SCOPED_TRACE(leftover.name);
    fs::path broken;
    if (leftover.failing != nullptr) {
      broken = brokenPackage(folder, leftover.name, leftover.failing);
      ASSERT_FALSE(broken.empty());
    }
    const CommandResult made = runCommand("DEB=" + quoted(deb) + " BROKEN=" + quoted(broken) +
                                          "; export DEB BROKEN; " + leftover.commands + " 2>&1");
    ASSERT_EQ(packageStatus(), leftover.status) << made.output;
    clearLeftovers();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(packageKnown()) << packageStatus();
    EXPECT_EQ(throwawayUsers(), std::vector<std::string>());
    EXPECT_FALSE(fs::exists("/usr/lib/games/tarnavel"));
  }
}

TEST_F(InstalledPackage, ANewUserPlaysItAndPurgingLeavesNothing) {
  std::string log;
  const fs::path deb = debianPackage(log);
  ASSERT_FALSE(deb.empty()) << log;

  std::vector<std::string> files;  // what the package put on the disk
  {
    AptInstallation installation(deb);
    ASSERT_EQ(installation.result().status, 0) << installation.result().output;
    std::istringstream listed(testsupport::shell("dpkg -L tarnavel"));
    for (std::string line; std::getline(listed, line);) {
      if (line.find("tarnavel") != std::string::npos) files.push_back(line);
    }
    ASSERT_FALSE(files.empty());
    EXPECT_EQ(testsupport::shell("dpkg-query -W -f='${Version}' tarnavel"), VERSION);
    EXPECT_EQ(testsupport::shell("/usr/games/tarnavel --version"), "tarnavel " + VERSION + "\n");
    EXPECT_EQ(testsupport::shell("/usr/games/tarnavel-config --version"),
              "config " + VERSION + "\n");

    ThrowawayUser player;
    ASSERT_TRUE(player.made()) << "useradd failed";
    testsupport::XServer xServer({"-br"});
    ASSERT_TRUE(xServer.start()) << "Xvfb did not start";
    testsupport::GameFolder logs("package_play");
    // The player's own session: their HOME, the usual PATH with /usr/games, nothing of ours.
    ASSERT_TRUE(logs.start({"/usr/sbin/runuser", "-u", player.name(), "--", "env", "-i",
                            "HOME=" + player.home().string(), "USER=" + player.name(),
                            "PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games",
                            "DISPLAY=" + xServer.display(), "/bin/sh", "-c",
                            "cd \"$HOME\" && exec tarnavel"}));
    installedgame::playFirstRun(logs, "/usr/lib/games/tarnavel/tarnavel",
                                "/usr/lib/games/tarnavel/tarnavel_mode_guardian");
    if (HasFailure()) logs.keep();
    ASSERT_FALSE(HasFatalFailure());
    // The dialog's choice is the player's, in their own folder.
    const fs::path settings = player.home() / ".config" / "tarnavel" / "QVX.cfg";
    EXPECT_EQ(readWhole(settings).size(), 13u);
    EXPECT_EQ(testsupport::shell("stat -c %U " + quoted(settings)), player.name() + "\n");
    EXPECT_EQ(fs::read_symlink(player.home() / ".config" / "tarnavel" / "data"),
              "/usr/share/games/tarnavel/data");

    const CommandResult purged = installation.purge();
    EXPECT_EQ(purged.status, 0) << purged.output;
  }
  EXPECT_FALSE(packageKnown()) << "dpkg still knows the package";
  for (const std::string& path : files) EXPECT_FALSE(fs::exists(path)) << path << " left";
  for (const char* folder :
       {"/usr/lib/games/tarnavel", "/usr/share/games/tarnavel", "/usr/share/doc/tarnavel"}) {
    EXPECT_FALSE(fs::exists(folder)) << folder << " left";
  }
}

}  // namespace
