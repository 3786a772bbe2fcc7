// The generated game data: every file the game reads, loaded back through the game's own
// MS3D loader and bitmap decoder, measured against where the scene puts each model.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/font_metrics.h"
#include "model/dib_decoder.h"
#include "model/mesh_model.h"
#include "model/ms3d_model.h"
#include "model/texture.h"
#include "platform/headless/headless.h"
#include "tests/support/files.h"
#include "tools/assetgen/assets.h"

namespace {

// A minimal three-component vector for the geometry checks below, filled from the loader's float
// arrays.
struct V3 {
  float x, y, z;
};
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
// The cross product follows the right-hand rule. For corners a=(0,0,0), b=(0,0,1), c=(1,0,0),
// (b-a)×(c-a) = (0,1,0): the result points to the side from which a→b→c turns counter-clockwise.
V3 cross(V3 a, V3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Reads the vertex's position without a range check. Index checks appear only in the load test;
// the other tests rely on the loaded files.
V3 position(const MeshModel& m, int vertex) {
  const float* p = m.vertices[vertex].position;
  return {p[0], p[1], p[2]};
}
// `i` is 0, 1 or 2. The corner's position is found through the triangle's vertex index.
V3 corner(const MeshModel& m, const Triangle& t, int i) { return position(m, t.vertexIndices[i]); }
// The normal stored per corner in the triangle, not per vertex, so one vertex can carry different
// normals in different triangles.
V3 normalOf(const Triangle& t, int i) {
  return {t.normals[i][0], t.normals[i][1], t.normals[i][2]};
}

// `lo` starts high and `hi` starts low, so the first vertex replaces both. With no vertices they
// stay at these values, with lo above hi and radius 0.
struct Bounds {
  V3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  float radius = 0;  // farthest reach from the vertical axis through the origin
};

// One pass over every vertex. The radius ignores height: a vertex at (0.3, 1, 0.4) gives
// hypot(0.3, 0.4) = 0.5.
Bounds boundsOf(const MeshModel& m) {
  Bounds b;
  for (int i = 0; i < m.vertexCount; ++i) {
    V3 p = position(m, i);
    b.lo = {std::min(b.lo.x, p.x), std::min(b.lo.y, p.y), std::min(b.lo.z, p.z)};
    b.hi = {std::max(b.hi.x, p.x), std::max(b.hi.y, p.y), std::max(b.hi.z, p.z)};
    b.radius = std::max(b.radius, std::hypot(p.x, p.z));
  }
  return b;
}

// Generates the data once into a scratch folder and works from inside it, as the game does.
class GeneratedData : public ::testing::Test {
 protected:
  // The order matters: the folder must exist before the assets are written into it, and it is
  // entered last so that the relative "data/" paths in load() resolve inside it. ASSERT_TRUE here
  // returns only from this function, so a failure leaves the later steps undone.
  static void SetUpTestSuite() {
    platform::headless::setMessagesQuiet(true);
    scratch_ = std::make_unique<testsupport::ScratchFolder>("asset_files");
    ASSERT_TRUE(scratch_->made());
    ASSERT_TRUE(assetgen::writeAssets(scratch_->path().string()));
    ASSERT_TRUE(scratch_->enter());
  }
  static void TearDownTestSuite() { scratch_.reset(); }

  // EXPECT rather than ASSERT, so a failed load still hands back the model object and the calling
  // test carries on with whatever the loader left. The path is relative to the folder
  // SetUpTestSuite entered.
  static std::unique_ptr<Ms3dModel> load(const std::string& name) {
    auto m = std::make_unique<Ms3dModel>();
    EXPECT_TRUE(m->load(("data/" + name).c_str(), nullptr)) << name;
    return m;
  }

  // Shared by every test of the suite and created once, before the first of them runs.
  static std::unique_ptr<testsupport::ScratchFolder> scratch_;
};
// The out-of-class definition this non-inline static member needs; it starts empty.
std::unique_ptr<testsupport::ScratchFolder> GeneratedData::scratch_;

// All 15 models the tests load: the tile, the ten trees and the four skier files.
const char* const MODEL_FILES[] = {
    "SnowSquare.ms3d", "Tree1.ms3d", "Tree2.ms3d",      "Tree3.ms3d",     "Tree4.ms3d",
    "Tree5.ms3d",      "Tree6.ms3d", "Tree7.ms3d",      "Tree8.ms3d",     "Tree9.ms3d",
    "Tree10.ms3d",     "Skier.ms3d", "Skier_head.ms3d", "Skier_leg.ms3d", "SkierSingle.ms3d"};

// The ten tree models, checked against the tree cell and for outward faces.
const char* const TREE_FILES[] = {"Tree1.ms3d", "Tree2.ms3d", "Tree3.ms3d", "Tree4.ms3d",
                                  "Tree5.ms3d", "Tree6.ms3d", "Tree7.ms3d", "Tree8.ms3d",
                                  "Tree9.ms3d", "Tree10.ms3d"};

// Two calls within one process must give the same files in the same order with the same bytes.
// Files are compared by position, so a reordering fails too.
TEST(AssetGenerator, GivesTheSameBytesOnEveryRun) {
  std::vector<assetgen::AssetFile> first = assetgen::makeAssets();
  std::vector<assetgen::AssetFile> second = assetgen::makeAssets();
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].path, second[i].path);
    EXPECT_TRUE(first[i].bytes == second[i].bytes) << first[i].path;
  }
}

TEST_F(GeneratedData, EveryModelLoadsAndNamesOnlyTexturesThatDecode) {
  std::set<std::string> textures;
  // Snow1.bmp to Snow10.bmp are checked even if no model names them. Being a set, textures named
  // by several models are decoded once.
  for (int i = 1; i <= 10; ++i) textures.insert("Snow" + std::to_string(i) + ".bmp");
  for (const char* name : MODEL_FILES) {
    SCOPED_TRACE(name);
    auto m = load(name);
    EXPECT_GT(m->triangleCount, 0);
    for (int g = 0; g < m->meshCount; ++g) {
      // ASSERT here ends the test at the first bad index, before the later loops could read out of
      // range with it.
      ASSERT_GE(m->meshes[g].materialIndex, 0);
      ASSERT_LT(m->meshes[g].materialIndex, m->materialCount);
      for (int k = 0; k < m->meshes[g].triangleCount; ++k) {
        ASSERT_GE(m->meshes[g].triangleIndices[k], 0);
        ASSERT_LT(m->meshes[g].triangleIndices[k], m->triangleCount);
      }
    }
    for (int t = 0; t < m->triangleCount; ++t)
      for (int c = 0; c < 3; ++c) {
        ASSERT_GE(m->triangles[t].vertexIndices[c], 0);
        ASSERT_LT(m->triangles[t].vertexIndices[c], m->vertexCount);
      }
    // A material with an empty texture name is untextured and adds nothing.
    for (int k = 0; k < m->materialCount; ++k)
      if (m->materials[k].textureFileName[0] != '\0')
        textures.insert(m->materials[k].textureFileName);
  }
  for (const std::string& texture : textures) {
    SCOPED_TRACE(texture);
    // The decoded image is owned by the caller: its pixel array and the image itself are freed
    // separately, as done below.
    RgbImage* image = loadDibImage(("data/" + texture).c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, image->height);
    EXPECT_GE(image->width, 64);
    EXPECT_LE(image->width, 256);
    // x & (x-1) clears the lowest set bit, so it is zero only for a power of two. For example 128
    // & 127 = 0, while 96 & 95 = 64.
    EXPECT_EQ(image->width & (image->width - 1), 0) << "not a power of two";
    delete[] image->pixels;
    delete image;
  }
}

// The glyph file is read by the game's own reader, and describes the texture beside it: every
// glyph's box inside it and not empty where the character draws something.
TEST_F(GeneratedData, TheGlyphFileIsWhatTheOverlayReads) {
  FontMetrics metrics;
  std::string error;
  // The metrics come from the game's own parser, so a format it rejects fails here with its error
  // text.
  ASSERT_TRUE(parseFontMetrics(testsupport::readWhole("data/Font.txt"), metrics, error)) << error;
  RgbImage* atlas = loadDibImage("data/Font.bmp");
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(atlas->width, metrics.atlasWidth);
  EXPECT_EQ(atlas->height, metrics.atlasHeight);
  delete[] atlas->pixels;
  delete atlas;
  EXPECT_GT(metrics.ascent, 0.5f * float(metrics.pixelHeight));
  // Every code the metrics cover, from FONT_FIRST_CHARACTER on; each glyph is indexed by its
  // offset from that first code.
  for (int code = FONT_FIRST_CHARACTER; code < FONT_FIRST_CHARACTER + FONT_CHARACTER_COUNT;
       ++code) {
    const Glyph& g = metrics.glyphs[code - FONT_FIRST_CHARACTER];
    EXPECT_GT(g.advance, 0.0f) << code;
    // The space draws nothing, so only its advance is checked. For the others the product is
    // positive only when both extents are non-zero and of the same sign.
    if (code != ' ') {
      EXPECT_GT((g.x1 - g.x0) * (g.y1 - g.y0), 0) << code;
    }
  }
}

// Corners sent in file order must turn counter-clockwise around their own normals, or back-face
// culling would remove the lit side.
TEST_F(GeneratedData, EveryTriangleWindsCounterClockwiseAroundItsNormals) {
  for (const char* name : MODEL_FILES) {
    SCOPED_TRACE(name);
    auto m = load(name);
    for (int i = 0; i < m->triangleCount; ++i) {
      const Triangle& t = m->triangles[i];
      // The winding normal: its direction comes from the corner order alone, as in the cross
      // example above.
      V3 facing = cross(corner(*m, t, 1) - corner(*m, t, 0), corner(*m, t, 2) - corner(*m, t, 0));
      V3 normals = normalOf(t, 0) + normalOf(t, 1) + normalOf(t, 2);
      // The sum of the three corner normals stands for the shading normal. A positive dot product
      // means the two lie within 90 degrees of each other.
      ASSERT_GT(dot(facing, normals), 0.0f) << "triangle " << i;
    }
  }
}

TEST_F(GeneratedData, SnowSquareIsTheUnitTileFacingUp) {
  auto m = load("SnowSquare.ms3d");
  // Both y bounds at 0 make the tile flat at ground height, spanning 0 to 1 in x and z.
  Bounds b = boundsOf(*m);
  EXPECT_FLOAT_EQ(b.lo.x, 0.0f);
  EXPECT_FLOAT_EQ(b.hi.x, 1.0f);
  EXPECT_FLOAT_EQ(b.lo.y, 0.0f);
  EXPECT_FLOAT_EQ(b.hi.y, 0.0f);
  EXPECT_FLOAT_EQ(b.lo.z, 0.0f);
  EXPECT_FLOAT_EQ(b.hi.z, 1.0f);
  // The texture-coordinate extremes start inverted so that the first corner sets them. The exact
  // comparisons below need the texture to run from exactly 0 to exactly 1 in s and t.
  float area = 0, sMin = 1, sMax = 0, tMin = 1, tMax = 0;
  for (int i = 0; i < m->triangleCount; ++i) {
    const Triangle& t = m->triangles[i];
    V3 facing = cross(corner(*m, t, 1) - corner(*m, t, 0), corner(*m, t, 2) - corner(*m, t, 0));
    // By the cross example above, a positive y means counter-clockwise when seen from above.
    EXPECT_GT(facing.y, 0.0f) << "not counter-clockwise seen from above";
    // Half the cross product's length is the triangle's area. On this flat tile the y component is
    // the whole length, so two half-unit triangles must sum to 1.
    area += 0.5f * facing.y;
    for (int c = 0; c < 3; ++c) {
      EXPECT_FLOAT_EQ(t.normals[c][1], 1.0f);
      sMin = std::min(sMin, t.s[c]);
      sMax = std::max(sMax, t.s[c]);
      tMin = std::min(tMin, t.t[c]);
      tMax = std::max(tMax, t.t[c]);
    }
  }
  EXPECT_FLOAT_EQ(area, 1.0f);
  EXPECT_EQ(sMin, 0.0f);
  EXPECT_EQ(sMax, 1.0f);
  EXPECT_EQ(tMin, 0.0f);
  EXPECT_EQ(tMax, 1.0f);
  ASSERT_EQ(m->materialCount, 1);
  for (int k = 0; k < 3; ++k)
    EXPECT_GE(m->materials[0].diffuse[k], 0.9f) << "lets the texture show";
}

TEST_F(GeneratedData, TreesStandOnTheirOriginWithinTheirCell) {
  for (const char* name : TREE_FILES) {
    SCOPED_TRACE(name);
    auto m = load(name);
    Bounds b = boundsOf(*m);
    EXPECT_LE(m->triangleCount, 200);
    // "Stands on its origin": the lowest point is within 0.02 of y = 0, while the top stays
    // between 0.8 and 2.5.
    EXPECT_NEAR(b.lo.y, 0.0f, 0.02f);
    EXPECT_GE(b.hi.y, 0.8f);
    EXPECT_LE(b.hi.y, 2.5f);
    EXPECT_LE(b.radius, 0.45f) << "would reach into the neighbouring tree";
  }
}

// Each separate piece of a tree (trunk, tier, branch, mound: triangles joined along their
// edges) is a convex-ish solid, so every face must point away from the piece's middle.
TEST_F(GeneratedData, TreeFacesPointOutward) {
  for (const char* name : TREE_FILES) {
    SCOPED_TRACE(name);
    auto m = load(name);
    // A union-find over the triangles, where each triangle starts as its own piece.
    std::vector<int> parent(static_cast<size_t>(m->triangleCount));
    for (size_t i = 0; i < parent.size(); ++i) parent[i] = static_cast<int>(i);
    // Declared as a std::function so the lambda can call itself. The assignment in the return
    // compresses the path, so later lookups reach the root in one step.
    std::function<int(int)> root = [&](int t) {
      return parent[t] == t ? t : parent[t] = root(parent[t]);
    };
    // Edge keys are (smaller, larger) vertex index, so an edge matches in either direction.
    // Triangles 0 (1,2,3) and 1 (3,2,4) share the key (2,3) and are merged. Only shared vertex
    // indices join triangles; separate vertices at equal positions keep pieces apart.
    std::map<std::pair<int, int>, int> edgeOwner;
    for (int i = 0; i < m->triangleCount; ++i)
      for (int c = 0; c < 3; ++c) {
        int a = m->triangles[i].vertexIndices[c], b = m->triangles[i].vertexIndices[(c + 1) % 3];
        auto edge = std::make_pair(std::min(a, b), std::max(a, b));
        auto found = edgeOwner.find(edge);
        if (found == edgeOwner.end())
          edgeOwner[edge] = i;
        else
          parent[root(i)] = root(found->second);
      }
    // Collected after all merges, so root() is final. A set counts each shared vertex once,
    // keeping the middle from leaning toward vertices used by many triangles.
    std::map<int, std::set<int>> pieceVertices;
    for (int i = 0; i < m->triangleCount; ++i)
      for (int c = 0; c < 3; ++c) pieceVertices[root(i)].insert(m->triangles[i].vertexIndices[c]);
    for (int i = 0; i < m->triangleCount; ++i) {
      const Triangle& t = m->triangles[i];
      const std::set<int>& vertices = pieceVertices[root(i)];
      // The middle is the mean of the piece's distinct vertices. The set is never empty, since
      // triangle i itself added its three corners.
      V3 middle{0, 0, 0};
      for (int v : vertices) middle = middle + position(*m, v);
      float k = 1.0f / static_cast<float>(vertices.size());
      middle = {middle.x * k, middle.y * k, middle.z * k};
      // The triangle's centroid. The face passes when its summed normal points from the middle
      // toward this centroid.
      V3 centre = corner(*m, t, 0) + corner(*m, t, 1) + corner(*m, t, 2);
      centre = {centre.x / 3, centre.y / 3, centre.z / 3};
      V3 normals = normalOf(t, 0) + normalOf(t, 1) + normalOf(t, 2);
      EXPECT_GT(dot(normals, centre - middle), 0.0f) << "triangle " << i;
    }
  }
}

TEST_F(GeneratedData, SkierPiecesMeetWhereTheSceneJoinsThem) {
  auto body = load("Skier.ms3d");
  auto head = load("Skier_head.ms3d");
  auto leg = load("Skier_leg.ms3d");
  auto single = load("SkierSingle.ms3d");
  EXPECT_LE(body->triangleCount + head->triangleCount + 2 * leg->triangleCount, 800);
  // The combined figure must have exactly the triangles of a body, a head and two legs.
  EXPECT_EQ(single->triangleCount,
            body->triangleCount + head->triangleCount + 2 * leg->triangleCount);

  // Body: on the ground, reaching up to the neck joint at (0, 0.54, -0.175).
  Bounds b = boundsOf(*body);
  EXPECT_GE(b.lo.y, 0.0f);
  EXPECT_NEAR(b.hi.y, 0.56f, 0.04f);
  // Only the extremes are compared, not the vertices pairwise.
  EXPECT_NEAR(b.lo.x, -b.hi.x, 0.001f) << "left and right alike";

  // Head: built around its neck joint, upright, small.
  Bounds h = boundsOf(*head);
  EXPECT_LT(h.lo.y, 0.0f) << "the neck reaches down into the collar";
  EXPECT_GT(h.lo.y, -0.06f);
  EXPECT_NEAR(h.hi.y, 0.2f, 0.05f);
  EXPECT_LE(h.radius, 0.09f);

  // Leg: on the ground below the hip, with the ski lying along z under the origin, so the ski
  // turns with the leg about the origin's vertical.
  Bounds l = boundsOf(*leg);
  // The leg's lowest point is exactly at ground level, not merely near it.
  EXPECT_FLOAT_EQ(l.lo.y, 0.0f);
  EXPECT_NEAR(l.hi.y, 0.37f, 0.04f);
  EXPECT_LE(std::max(-l.lo.x, l.hi.x), 0.06f) << "the two legs stand 0.126 apart";
  EXPECT_GE(l.hi.z - l.lo.z, 0.6f) << "a ski";
  // The midpoint of the z extremes, so the ski must extend about equally in front of and behind
  // the origin.
  EXPECT_NEAR(0.5f * (l.lo.z + l.hi.z), 0.0f, 0.1f) << "the ski's middle under the boot";
  EXPECT_LT(l.lo.z, -0.35f) << "the ski points forward, down the slope";
  for (int v = 0; v < leg->vertexCount; ++v) {
    V3 p = position(*leg, v);
    // Vertices within 0.02 of the leg's top count as the hip. They must stay within 0.06 of the
    // vertical axis through the origin.
    if (p.y > l.hi.y - 0.02f) {
      EXPECT_LE(std::hypot(p.x, p.z), 0.06f) << "the hip lies over the origin";
    }
  }

  // The whole figure: about 0.75 tall, facing -z with the ski tips out in front.
  Bounds s = boundsOf(*single);
  EXPECT_NEAR(s.lo.y, 0.0f, 0.001f);
  EXPECT_NEAR(s.hi.y, 0.75f, 0.06f);
  EXPECT_LT(s.lo.z, -0.4f);
  for (int v = 0; v < single->vertexCount; ++v) {
    V3 p = position(*single, v);
    // Vertices within 0.01 of the frontmost z must lie low.
    if (p.z < s.lo.z + 0.01f) {
      EXPECT_LT(p.y, 0.06f) << "the frontmost point is a ski tip";
    }
  }
}

TEST_F(GeneratedData, JacketStandsOutAgainstSnowAndTrees) {
  auto body = load("Skier.ms3d");
  std::string texture;
  // The path is set only if some material names Jacket.bmp; otherwise the assertion below stops
  // the test.
  for (int k = 0; k < body->materialCount; ++k)
    if (std::string(body->materials[k].textureFileName) == "Jacket.bmp")
      texture = "data/Jacket.bmp";
  ASSERT_FALSE(texture.empty()) << "the body wears the jacket";
  RgbImage* image = loadDibImage(texture.c_str());
  ASSERT_NE(image, nullptr);
  // The pixels are read as three bytes each, in the channel order used here. The size_t(3) keeps
  // the index arithmetic in size_t.
  double r = 0, g = 0, bl = 0;
  int n = image->width * image->height;
  for (int i = 0; i < n; ++i) {
    r += image->pixels[size_t(3) * i];
    g += image->pixels[size_t(3) * i + 1];
    bl += image->pixels[size_t(3) * i + 2];
  }
  r /= n;
  g /= n;
  bl /= n;
  // The mean red must exceed the larger of mean green and blue by 100. A mean of (200, 60, 40)
  // passes with 140; a white (240, 240, 240) gives 0 and fails.
  EXPECT_GT(r - std::max(g, bl), 100.0) << "a strong warm colour, neither white nor green";
  delete[] image->pixels;
  delete image;
}

// Any two snow variants may lie side by side: across the seam the colour changes no more than
// it does between neighbouring pixels inside a tile, and the variants share one brightness.
TEST_F(GeneratedData, SnowVariantsTileWithEachOther) {
  std::vector<RgbImage*> snow;
  for (int i = 1; i <= 10; ++i) {
    snow.push_back(loadDibImage(("data/Snow" + std::to_string(i) + ".bmp").c_str()));
    ASSERT_NE(snow.back(), nullptr);
  }
  // The first image's width serves as the row length for reading all ten images.
  const int size = snow[0]->width;
  // Channel c of pixel (x, y) in row-major order, three bytes per pixel.
  auto at = [size](const RgbImage* im, int x, int y, int c) {
    return static_cast<int>(im->pixels[(y * size + x) * 3 + c]);
  };
  // Mean difference between column xa of a and column xb of b (or rows, when `rows`).
  auto seam = [&](const RgbImage* a, int ia, const RgbImage* b, int ib, bool rows) {
    double d = 0;
    for (int k = 0; k < size; ++k)
      for (int c = 0; c < 3; ++c)
        d += std::abs(rows ? at(a, k, ia, c) - at(b, k, ib, c) : at(a, ia, k, c) - at(b, ib, k, c));
    // The mean over size pixels times three channels.
    return d / (size * 3);
  };
  // The baseline: the largest mean difference between two neighbouring middle columns in any
  // variant.
  double inside = 0;
  for (const RgbImage* im : snow)
    inside = std::max(inside, seam(im, size / 2, im, size / 2 + 1, false));
  std::vector<double> means;
  for (const RgbImage* a : snow) {
    double sum = 0;
    for (int i = 0; i < size * size * 3; ++i) sum += a->pixels[i];
    means.push_back(sum / (size * size * 3));
    for (const RgbImage* b : snow) {
      // a's last column against b's first column places b to a's right; the rows case places b
      // below a. Pairs with a == b check a tile repeated beside itself. The +1 keeps the limit
      // above zero for a flat baseline; a baseline of 4 allows 7.
      EXPECT_LE(seam(a, size - 1, b, 0, false), inside * 1.5 + 1.0);
      EXPECT_LE(seam(a, size - 1, b, 0, true), inside * 1.5 + 1.0);
    }
  }
  // The brightest and dimmest variants may differ by at most 6 in mean byte value.
  EXPECT_LE(
      *std::max_element(means.begin(), means.end()) - *std::min_element(means.begin(), means.end()),
      6.0);
  EXPECT_GE(*std::min_element(means.begin(), means.end()), 200.0) << "snow is white";
  for (RgbImage* im : snow) {
    delete[] im->pixels;
    delete im;
  }
}

}  // namespace
