#include "tools/assetgen/textures.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "tools/assetgen/mesh_builder.h"

namespace assetgen {

namespace {

struct Rgb {
  float r, g, b;
};

Rgb operator*(Rgb c, float k) { return {c.r * k, c.g * k, c.b * k}; }
Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Rgb mix(Rgb a, Rgb b, float k) { return a * (1 - k) + b * k; }

float clamp01(float x) { return x < 0 ? 0 : (x > 1 ? 1 : x); }
float smoothstep(float e0, float e1, float x) {
  float t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

// An integer hash of a lattice point: the root of every pattern here.
uint32_t hash(int32_t x, int32_t y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^
               seed * 0xcb1ab31fu;
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  return h;
}

float random01(int32_t x, int32_t y, uint32_t seed) {
  return static_cast<float>(hash(x, y, seed) >> 8) / 16777216.0f;
}

int wrap(int i, int period) { return ((i % period) + period) % period; }

// Smooth value noise on a lattice of periodX × periodY cells that repeats over u, v in 0..1,
// so a picture made from it tiles without a seam. Result in 0..1.
float tiledNoise(float u, float v, int periodX, int periodY, uint32_t seed) {
  float x = u * periodX, y = v * periodY;
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = x - x0, fy = y - y0;
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  auto at = [&](int i, int j) { return random01(wrap(i, periodX), wrap(j, periodY), seed); };
  float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
  return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy;
}

// Octaves of tiledNoise, each twice as fine and half as strong. Result in 0..1.
float fractal(float u, float v, int periodX, int periodY, int octaves, uint32_t seed) {
  float sum = 0, weight = 1, total = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += weight * tiledNoise(u, v, periodX << o, periodY << o, seed + 977u * o);
    total += weight;
    weight *= 0.5f;
  }
  return sum / total;
}

Picture paint(int size, const std::function<Rgb(float u, float v, int x, int y)>& painter) {
  Picture p;
  p.size = size;
  p.rgb.resize(static_cast<size_t>(size) * size * 3);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      Rgb c = painter((x + 0.5f) / size, (y + 0.5f) / size, x, y);
      uint8_t* out = &p.rgb[(static_cast<size_t>(y) * size + x) * 3];
      out[0] = static_cast<uint8_t>(std::lround(clamp01(c.r) * 255));
      out[1] = static_cast<uint8_t>(std::lround(clamp01(c.g) * 255));
      out[2] = static_cast<uint8_t>(std::lround(clamp01(c.b) * 255));
    }
  }
  return p;
}

// ---- Snow ---------------------------------------------------------------------------------
// Every variant is the same seamless base with one small feature that fades out well before
// the border, so any two variants meet without a seam. On the tile, u runs across the slope
// and v away from the viewer.

constexpr int SNOW_SIZE = 128;

// 1 in the middle of the tile, falling smoothly to 0 within a fifth of the border.
float borderFade(float u, float v) {
  auto f = [](float t) { return smoothstep(0.0f, 0.22f, t) * smoothstep(0.0f, 0.22f, 1 - t); };
  return f(u) * f(v);
}

// Snow colour from a brightness and a bluish shade (shadowed snow turns blue).
Rgb snowColour(float light, float shade) {
  return {light - 0.075f * shade, light - 0.035f * shade, light + 0.01f * shade};
}

struct SnowFeature {
  float light;  // added brightness
  float shade;  // added blue shade
};

float snowBase(float u, float v, int x, int y) {
  float drifts = fractal(u, v, 2, 2, 3, 11) - 0.5f;
  float crust = fractal(u, v, 8, 8, 3, 12) - 0.5f;
  float grain = random01(x, y, 13) - 0.5f;
  return 0.925f + 0.05f * drifts + 0.03f * crust + 0.025f * grain;
}

// A groove running along v at across-position `at`, `width` wide; lit on its near wall.
float groove(float u, float at, float width) {
  float d = (u - at) / width;
  return -std::exp(-d * d * 2.0f) * (0.6f + 0.4f * d);
}

SnowFeature snowFeature(int variant, float u, float v, int x, int y) {
  float fade = borderFade(u, v);
  switch (variant) {
    case 1:  // fine grain only
      return {0, 0};
    case 2: {  // faint sparkle
      float r = random01(x, y, 21);
      return {r > 0.992f ? 0.07f : (r > 0.975f ? 0.03f : 0.0f), 0};
    }
    case 3: {  // a soft ski track: two grooves that come and go along the tile
      float along = smoothstep(0.1f, 0.35f, v) * smoothstep(0.1f, 0.35f, 1 - v);
      float wobble = 0.03f * std::sin(v * 2 * PI);
      float g = groove(u, 0.42f + wobble, 0.025f) + groove(u, 0.58f + wobble, 0.025f);
      return {0.03f * g * along * fade, -0.3f * g * along * fade};
    }
    case 4: {  // wind ripples
      float phase = v * 7.0f + 0.25f * std::sin(u * 2 * PI);
      float ripple = std::sin(phase * 2 * PI);
      return {0.012f * ripple * fade, 0.15f * std::max(0.0f, -ripple) * fade};
    }
    case 5: {  // a little bump: lit toward the viewer, shadowed beyond
      float du = (u - 0.5f) / 0.2f, dv = (v - 0.52f) / 0.17f;
      float h = std::exp(-(du * du + dv * dv));
      float slope = -2.0f * dv * h;  // height change going away from the viewer
      return {0.05f * slope * fade, std::max(0.0f, -slope) * 0.9f * fade};
    }
    case 6: {  // hare tracks: pairs of small dents along a gentle curve
      float best = 0;
      for (int k = 0; k < 5; ++k) {
        float cv = 0.26f + 0.12f * k;
        float cu = 0.38f + 0.06f * k + 0.05f * std::sin(k * 1.7f);
        for (int side = -1; side <= 1; side += 2) {
          float du = (u - cu - side * 0.035f) / 0.018f, dv = (v - cv) / 0.03f;
          best = std::max(best, std::exp(-(du * du + dv * dv)));
        }
        float du = (u - cu) / 0.02f, dv = (v - cv + 0.05f) / 0.022f;
        best = std::max(best, 0.8f * std::exp(-(du * du + dv * dv)));
      }
      return {-0.045f * best * fade, 0.7f * best * fade};
    }
    case 7: {  // the soft blue shadow of something beside the slope
      float blob = smoothstep(0.45f, 0.75f, fractal(u, v, 2, 2, 2, 71));
      return {-0.035f * blob * fade, 0.7f * blob * fade};
    }
    case 8: {  // an old, half-filled track crossing at a slant
      float across = (u - 0.5f) * 0.8f + (v - 0.5f) * 0.6f;
      float g = groove(across, -0.04f, 0.02f) + groove(across, 0.04f, 0.02f);
      return {0.018f * g * fade, -0.25f * g * fade};
    }
    case 9: {  // a few needles blown onto the snow
      float dark = 0;
      for (int k = 0; k < 6; ++k) {
        float cu = 0.3f + 0.4f * random01(k, 0, 91), cv = 0.3f + 0.4f * random01(k, 1, 91);
        float angle = 2 * PI * random01(k, 2, 91);
        float du = u - cu, dv = v - cv;
        float along = du * std::cos(angle) + dv * std::sin(angle);
        float off = -du * std::sin(angle) + dv * std::cos(angle);
        if (std::fabs(along) < 0.022f && std::fabs(off) < 0.0045f) dark = 1;
      }
      return {-0.5f * dark * fade, 0};
    }
    case 10: {  // a long drift with a sharp crest
      float crest = v - 0.5f - 0.08f * std::sin(u * 2 * PI + 1.0f);
      float lit = crest < 0 ? std::exp(crest * 12.0f) : 0.0f;
      float shadow = crest >= 0 ? std::exp(-crest * 18.0f) : 0.0f;
      return {(0.03f * lit - 0.03f * shadow) * fade, 0.6f * shadow * fade};
    }
  }
  return {0, 0};
}

Picture snowPicture(int variant) {
  return paint(SNOW_SIZE, [variant](float u, float v, int x, int y) {
    SnowFeature f = snowFeature(variant, u, v, x, y);
    float shade = 0.25f * fractal(u, v, 4, 4, 2, 14) + f.shade;
    return snowColour(snowBase(u, v, x, y) + f.light, shade);
  });
}

// ---- Trees ----------------------------------------------------------------------------------
// Foliage is painted for a tier of branches: u runs around the tree, v from the branch tips
// (0) to the trunk (1). Branches show as streaks along v; snow lies in clumps over them.

struct Foliage {
  Rgb needles;  // mid needle colour
  float snow;   // 0 bare .. 1 buried
  uint32_t seed;
};

Picture foliagePicture(const Foliage& f) {
  auto snowAt = [&f](float u, float v) {
    float clumps = fractal(u, v, 6, 3, 3, f.seed);
    // Snow settles on the upper part of a tier more than on the drooping tips.
    float lie = clumps + 0.5f * f.snow - 0.42f + 0.15f * smoothstep(0.0f, 0.6f, v);
    return smoothstep(0.48f, 0.53f, lie);
  };
  return paint(128, [&](float u, float v, int x, int y) {
    float branches = tiledNoise(u, v, 24, 2, f.seed + 1);
    float needles = fractal(u, v, 32, 8, 2, f.seed + 2);
    float tips = 0.65f + 0.35f * smoothstep(0.0f, 0.25f, v);  // tips darker, lit from below
    Rgb green = f.needles * ((0.55f + 0.5f * branches) * (0.75f + 0.45f * needles) * tips);
    float snow = snowAt(u, v);
    float snowAbove = snowAt(u, v + 0.04f);
    float underSnow = snowAbove * (1 - snow);  // the shadow a clump throws below itself
    green = green * (1 - 0.45f * underSnow);
    float grain = random01(x, y, f.seed + 3) - 0.5f;
    Rgb white = snowColour(0.93f + 0.05f * grain + 0.04f * needles, 0.35f * (1 - v));
    return mix(green, white, snow);
  });
}

Picture barkPicture() {
  return paint(64, [](float u, float v, int x, int y) {
    float furrows = fractal(u, v, 12, 2, 3, 301);
    float ridge = smoothstep(0.35f, 0.65f, furrows);
    float grain = random01(x, y, 302) - 0.5f;
    Rgb dark{0.17f, 0.11f, 0.07f}, light{0.45f, 0.32f, 0.21f};
    return mix(dark, light, ridge) * (1 + 0.15f * grain);
  });
}

Picture birchPicture() {
  return paint(64, [](float u, float v, int x, int y) {
    float tone = fractal(u, v, 4, 4, 2, 401);
    Rgb bark = Rgb{0.93f, 0.91f, 0.86f} * (0.9f + 0.12f * tone);
    // Lenticels: short dark dashes across the trunk.
    float dash = tiledNoise(u, v, 5, 28, 402);
    float mark = smoothstep(0.72f, 0.78f, dash);
    float patch = smoothstep(0.7f, 0.8f, fractal(u, v, 3, 3, 2, 403));
    float grain = random01(x, y, 404) - 0.5f;
    Rgb black{0.12f, 0.11f, 0.1f};
    return mix(bark, black, std::max(mark, 0.85f * patch)) * (1 + 0.06f * grain);
  });
}

Picture deadWoodPicture() {
  return paint(64, [](float u, float v, int x, int y) {
    float streaks = fractal(u, v, 16, 2, 3, 501);
    float crack = smoothstep(0.3f, 0.24f, tiledNoise(u, v, 10, 3, 502));
    float grain = random01(x, y, 503) - 0.5f;
    Rgb wood = mix(Rgb{0.42f, 0.39f, 0.36f}, Rgb{0.68f, 0.66f, 0.62f}, streaks);
    return mix(wood, Rgb{0.16f, 0.14f, 0.12f}, crack) * (1 + 0.1f * grain);
  });
}

Picture bushPicture() {
  return paint(128, [](float u, float v, int x, int y) {
    float cover = fractal(u, v, 6, 4, 3, 601);
    float gap = smoothstep(0.38f, 0.32f, cover);
    float twigs = fractal(u, v, 24, 12, 2, 602);
    float grain = random01(x, y, 603) - 0.5f;
    Rgb white = snowColour(0.92f + 0.05f * grain, 0.5f * (1 - cover));
    Rgb inside = mix(Rgb{0.08f, 0.14f, 0.07f}, Rgb{0.25f, 0.2f, 0.12f}, twigs);
    return mix(white, inside, gap);
  });
}

// ---- The skier ------------------------------------------------------------------------------

Picture jacketPicture() {
  return paint(64, [](float u, float v, int x, int y) {
    float weave = ((x + y) % 2 == 0 ? 1.0f : 0.94f) + 0.04f * (random01(x, y, 701) - 0.5f);
    Rgb red{0.95f, 0.13f, 0.07f};
    Rgb yellow{1.0f, 0.82f, 0.1f};
    Rgb white{0.97f, 0.97f, 0.97f};
    Rgb c = red;
    if (v > 0.56f && v < 0.72f) c = yellow;
    if ((v > 0.53f && v < 0.56f) || (v > 0.72f && v < 0.75f)) c = white;
    (void)u;
    return c * weave;
  });
}

Picture hatPicture() {
  return paint(64, [](float u, float v, int x, int y) {
    float rib = 0.88f + 0.12f * std::fabs(std::sin(u * 16 * PI));
    float knit = 0.95f + 0.05f * (random01(x, y, 801) - 0.5f);
    Rgb yellow{1.0f, 0.85f, 0.05f}, blue{0.1f, 0.25f, 0.85f};
    Rgb c = (v > 0.12f && v < 0.24f) || (v > 0.34f && v < 0.42f) ? blue : yellow;
    return c * (rib * knit);
  });
}

Picture skiPicture() {
  return paint(64, [](float u, float v, int, int) {
    // u across the ski, v from tail (0) to tip (1).
    Rgb base{0.1f, 0.1f, 0.12f}, flash{1.0f, 0.45f, 0.0f}, white{0.95f, 0.95f, 0.95f};
    float stripe = std::fabs(u - 0.5f);
    Rgb c = base;
    if (stripe < 0.18f) c = flash;
    if (stripe < 0.05f) c = white;
    if (v > 0.86f) c = flash;
    return c;
  });
}

}  // namespace

std::vector<TextureFile> makeTextures() {
  std::vector<TextureFile> files;
  for (int variant = 1; variant <= 10; ++variant)
    files.push_back({"Snow" + std::to_string(variant) + ".bmp", snowPicture(variant)});
  files.push_back({SPRUCE_TEXTURE, foliagePicture({{0.09f, 0.24f, 0.12f}, 0.5f, 1001})});
  files.push_back({YOUNG_SPRUCE_TEXTURE, foliagePicture({{0.16f, 0.36f, 0.14f}, 0.45f, 1101})});
  files.push_back({FIR_TEXTURE, foliagePicture({{0.07f, 0.22f, 0.2f}, 0.6f, 1201})});
  files.push_back({LOADED_FIR_TEXTURE, foliagePicture({{0.06f, 0.2f, 0.14f}, 0.8f, 1301})});
  files.push_back({BARK_TEXTURE, barkPicture()});
  files.push_back({BIRCH_TEXTURE, birchPicture()});
  files.push_back({DEAD_WOOD_TEXTURE, deadWoodPicture()});
  files.push_back({BUSH_TEXTURE, bushPicture()});
  files.push_back({JACKET_TEXTURE, jacketPicture()});
  files.push_back({HAT_TEXTURE, hatPicture()});
  files.push_back({SKI_TEXTURE, skiPicture()});
  return files;
}

}  // namespace assetgen
