// Loading an MS3D file: Ms3dModel::load against the Open Asset Import Library importing the same
// file with no post-processing, and a plain read of the file as the floor. Both loaders start
// from the file on disk and free the previous result as part of the next load. After the runs
// the time of each loader is printed as a ratio of assimp's for the same file. The files are the
// five largest .ms3d files of MODEL_FOLDER (the real-file corpus, or the generated data/).
//   model_bench [google benchmark flags]

#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <assimp/Importer.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "model/mesh_model.h"
#include "model/ms3d_model.h"

// The analyzer takes the `_` of benchmark's `for (auto _ : state)` for a dead store; hence the
// NOLINTs on those loops.
namespace {

// The five largest model files of the folder, largest first (ties by name).
std::vector<std::string> largestFiles() {
  std::vector<std::pair<std::uintmax_t, std::string>> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(MODEL_FOLDER, error)) {
    if (entry.path().extension() == ".ms3d" && entry.is_regular_file()) {
      found.emplace_back(entry.file_size(), entry.path().filename().string());
    }
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  std::vector<std::string> names;
  for (size_t i = 0; i < found.size() && i < 5; ++i) names.push_back(found[i].second);
  return names;
}

std::string pathOf(const char* file) { return std::string(MODEL_FOLDER) + "/" + file; }

void tarnavelLoad(benchmark::State& state, const char* file) {
  const std::string path = pathOf(file);
  Ms3dModel model;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    if (!model.load(path.c_str(), nullptr)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(model.vertices);
  }
  state.counters["triangles"] = model.triangleCount;
}

void assimpImport(benchmark::State& state, const char* file) {
  const std::string path = pathOf(file);
  Assimp::Importer importer;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    const aiScene* scene = importer.ReadFile(path, 0);
    if (!scene) state.SkipWithError("assimp import failed");
    benchmark::DoNotOptimize(scene);
  }
}

// The floor: reading the file's bytes into a buffer, nothing parsed.
void readFile(benchmark::State& state, const char* file) {
  const std::string path = pathOf(file);
  std::vector<char> buffer;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
      state.SkipWithError("cannot open");
      break;
    }
    std::fseek(f, 0, SEEK_END);
    buffer.resize(static_cast<size_t>(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), f));
    std::fclose(f);
  }
}

// Prints as usual and keeps each run's time per iteration by name, for the ratios.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (!run.error_occurred && run.iterations > 0)
        times[run.benchmark_name()] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
    ConsoleReporter::ReportRuns(runs);
  }
  struct Times {
    double real, cpu;
  };
  std::map<std::string, Times> times;
};

// The files measured (they outlive every run) and their benchmarks, registered while the program
// starts, as benchmark's BENCHMARK macro registers: benchmark keeps what is registered until the
// end, which the analyzer cannot see from a registration inside main (it reported a leak there).
const std::vector<std::string> measuredFiles = largestFiles();

const bool registered = [] {
  for (const std::string& name : measuredFiles) {
    const char* file = name.c_str();
    benchmark::RegisterBenchmark((std::string("Ms3dModel::load/") + file).c_str(), tarnavelLoad,
                                 file);
    benchmark::RegisterBenchmark((std::string("assimp ReadFile/") + file).c_str(), assimpImport,
                                 file);
    benchmark::RegisterBenchmark((std::string("read file/") + file).c_str(), readFile, file);
  }
  return true;
}();

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string>& files = measuredFiles;
  if (files.empty()) {
    std::fprintf(stderr, "model_bench: no .ms3d files in %s\n", MODEL_FOLDER);
    return 1;
  }
  std::printf("Models from %s\n", MODEL_FOLDER);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\nMs3dModel::load time as a share of assimp's (aim: at most 0.20), wall / CPU\n");
  for (const std::string& name : files) {
    const char* file = name.c_str();
    const auto ours = reporter.times.find(std::string("Ms3dModel::load/") + file);
    const auto theirs = reporter.times.find(std::string("assimp ReadFile/") + file);
    const auto floor = reporter.times.find(std::string("read file/") + file);
    if (ours == reporter.times.end() || theirs == reporter.times.end()) continue;
    std::printf("  %-28s %.3f / %.3f", file, ours->second.real / theirs->second.real,
                ours->second.cpu / theirs->second.cpu);
    if (floor != reporter.times.end()) {
      std::printf("   (reading the file alone: %.3f / %.3f)",
                  floor->second.real / theirs->second.real, floor->second.cpu / theirs->second.cpu);
    }
    std::printf("\n");
  }
  return 0;
}
