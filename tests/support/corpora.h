// Real files made by other programs live outside the repository, in the folder the build's
// TARNAVEL_CORPORA names (by default ../shared/corpora beside the checkout, when it exists). A
// test that reads them starts with SKIP_WITHOUT_CORPUS(folder) and is reported as skipped, with
// the folder it looked for, when they are not there. The target gets its macros from
// tarnavel_use_corpus() in cmake/TarnavelHelpers.cmake. Test thread.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace testsupport {

// Why the corpus `folder` (a subfolder of TARNAVEL_CORPORA, or "" when the build has none)
// cannot be used; "" when it can.
inline std::string missingCorpus(const std::string& folder) {
  if (folder.empty()) {
    return std::string("no corpus folder: TARNAVEL_CORPORA is empty (it defaults to ") +
           TARNAVEL_CORPORA_DEFAULT + " when that folder exists at configure time)";
  }
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    return "corpus folder " + folder +
           " is not there (set TARNAVEL_CORPORA to where the corpora are)";
  }
  return "";
}

}  // namespace testsupport

// Ends the current test as skipped when the corpus folder is missing.
#define SKIP_WITHOUT_CORPUS(folder)                                         \
  do {                                                                      \
    const std::string tarnavelMissing = testsupport::missingCorpus(folder); \
    if (!tarnavelMissing.empty()) GTEST_SKIP() << tarnavelMissing;          \
  } while (0)
