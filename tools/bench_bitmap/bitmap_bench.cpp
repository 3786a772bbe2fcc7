// Decoding a 256 x 256 bitmap held in memory to RGB rows: decodeDib against SDL2
// (SDL_LoadBMP_RW + SDL_ConvertSurfaceFormat to RGB24) and stb_image on the same bytes, with a
// memcpy of the file as the floor. Each decoder frees its result inside the timed loop. After
// the runs each time is printed as a share of SDL's and per pixel.
//   bitmap_bench [google benchmark flags]

#include <SDL.h>
#include <benchmark/benchmark.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#include <stb/stb_image.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "model/dib_decoder.h"
#include "tools/writers/bmp_writer.h"

// The analyzer takes the `_` of benchmark's `for (auto _ : state)` for a dead store; hence the
// NOLINTs on those loops.
namespace {

constexpr int SIZE = 256;
constexpr double PIXELS = double(SIZE) * SIZE;

// A picture with some texture to it, so no decoder meets only constant rows.
std::vector<uint8_t> picture24() {
  std::vector<uint8_t> rgb(size_t(SIZE) * SIZE * 3);
  for (int y = 0; y < SIZE; ++y) {
    for (int x = 0; x < SIZE; ++x) {
      uint8_t* p = &rgb[(size_t(y) * SIZE + x) * 3];
      p[0] = static_cast<uint8_t>(x ^ y);
      p[1] = static_cast<uint8_t>(x * 3 + y);
      p[2] = static_cast<uint8_t>(y * 5 - x);
    }
  }
  return writers::encodeBmp24(SIZE, SIZE, rgb.data());
}

std::vector<uint8_t> picture8() {
  writers::BmpLayout l;
  l.width = SIZE;
  l.height = SIZE;
  l.bitsPerPixel = 8;
  for (uint32_t i = 0; i < 256; ++i) l.palette.push_back((i * 0x9E3779B1u) & 0xFFFFFF);
  l.pixelData.resize(size_t(SIZE) * SIZE);
  for (size_t i = 0; i < l.pixelData.size(); ++i) {
    l.pixelData[i] = static_cast<uint8_t>((i * 31) ^ (i >> 8));
  }
  return writers::encodeBmp(l);
}

const std::vector<uint8_t>& fileFor(int bits) {
  static const std::vector<uint8_t> f24 = picture24();
  static const std::vector<uint8_t> f8 = picture8();
  return bits == 24 ? f24 : f8;
}

void tarnavelDecode(benchmark::State& state, int bits) {
  const std::vector<uint8_t>& file = fileFor(bits);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    DibError error;
    RgbImage* image = decodeDib(file.data(), file.size(), error);
    if (image == nullptr) {
      state.SkipWithError("decode failed");
      break;
    }
    benchmark::DoNotOptimize(image->pixels[0]);
    delete[] image->pixels;
    delete image;
  }
}

void sdlDecode(benchmark::State& state, int bits) {
  const std::vector<uint8_t>& file = fileFor(bits);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    SDL_Surface* loaded = SDL_LoadBMP_RW(SDL_RWFromConstMem(file.data(), int(file.size())), 1);
    SDL_Surface* rgb = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0)
                              : nullptr;
    if (rgb == nullptr) {
      state.SkipWithError(SDL_GetError());
      SDL_FreeSurface(loaded);
      break;
    }
    benchmark::DoNotOptimize(static_cast<uint8_t*>(rgb->pixels)[0]);
    SDL_FreeSurface(rgb);
    SDL_FreeSurface(loaded);
  }
}

void stbDecode(benchmark::State& state, int bits) {
  const std::vector<uint8_t>& file = fileFor(bits);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    int w = 0, h = 0, channels = 0;
    stbi_uc* rgb = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &channels, 3);
    if (rgb == nullptr) {
      state.SkipWithError("stb_image failed");
      break;
    }
    benchmark::DoNotOptimize(rgb[0]);
    stbi_image_free(rgb);
  }
}

void copyFile(benchmark::State& state, int bits) {
  const std::vector<uint8_t>& file = fileFor(bits);
  std::vector<uint8_t> copy(file.size());
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    std::memcpy(copy.data(), file.data(), file.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
}

class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // With repetitions, the median stands for the benchmark (it is reported after the runs).
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Iteration || median) {
        times[run.run_name.str()] = run.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;  // nanoseconds per iteration
};

const char* const DECODERS[] = {"decodeDib", "SDL2", "stb_image", "memcpy"};

// Registered while statics initialise, as BENCHMARK() does. Called from main, the analyzer
// would take each registration for a leak: it does not see benchmark's registry keep them.
const bool REGISTERED = [] {
  for (int bits : {24, 8}) {
    const std::string suffix = "/" + std::to_string(bits) + "bit";
    benchmark::RegisterBenchmark(("decodeDib" + suffix).c_str(), tarnavelDecode, bits);
    benchmark::RegisterBenchmark(("SDL2" + suffix).c_str(), sdlDecode, bits);
    benchmark::RegisterBenchmark(("stb_image" + suffix).c_str(), stbDecode, bits);
    benchmark::RegisterBenchmark(("memcpy" + suffix).c_str(), copyFile, bits);
  }
  return true;
}();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf(
      "\n256 x 256 decode, CPU time as a share of SDL2's (aim for decodeDib: at most 0.50)\n");
  for (int bits : {24, 8}) {
    const std::string suffix = "/" + std::to_string(bits) + "bit";
    const auto sdl = reporter.times.find("SDL2" + suffix);
    if (sdl == reporter.times.end()) continue;
    std::printf("  %2d-bit:", bits);
    for (const char* decoder : DECODERS) {
      const auto t = reporter.times.find(decoder + suffix);
      if (t == reporter.times.end()) continue;
      std::printf("  %s %.3f (%.2f ns/pixel)", decoder, t->second / sdl->second,
                  t->second / PIXELS);
    }
    std::printf("\n");
  }
  return 0;
}
