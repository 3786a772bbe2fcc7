// What the fuzzers' seed writers share: the game's own generated files of one kind, and the
// writer's command line and writing. Used when no corpus of real files is at hand.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fuzzseeds {

// A seed file: its name in the folder and its bytes.
using SeedFile = std::pair<std::string, std::vector<uint8_t>>;

// The whole of a seed writer, `TOOL FOLDER`: writes into FOLDER the game's generated files whose
// names end in `gameExtension` (as game-NAME) and the writer's own, which `ownFiles` makes.
// Exit code 0; 1, with a message, when a file cannot be written; 2 with the usage.
int runSeedWriter(int argc, char** argv, const char* tool, const std::string& gameExtension,
                  std::vector<SeedFile> (*ownFiles)());

}  // namespace fuzzseeds
