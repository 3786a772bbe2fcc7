// The MS3D loader against the Open Asset Import Library. Every generated model and a few files
// from the project's MS3D writer are read by Ms3dModel::load and by assimp (no post-processing),
// and both must give the same triangles: per corner the position, normal and texture
// coordinates, which group each triangle is in, and each group's material. Disagreements are
// reported by file name. Needs nothing beside the repository.
//
// How assimp holds an MS3D file: one aiMesh per group, in group order, with one aiFace per
// triangle of the group and three vertices of its own per face (position from the file's
// vertex, normal and texture coordinates from the triangle's corner, v = 1 - the file's t). A
// group without a material (-1) gets a default material added after the file's own ones.
#include <gtest/gtest.h>

#include <assimp/material.h>
#include <assimp/scene.h>
#include <assimp/Importer.hpp>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "model/ms3d_model.h"
#include "platform/headless/headless.h"
#include "tests/support/files.h"
#include "tools/assetgen/assets.h"
#include "tools/writers/byte_writer.h"
#include "tools/writers/ms3d_writer.h"

namespace {

using writers::Ms3dFile;

// A corner of a small fixture: every field a value of its own, texture coordinates off 0..1.
writers::Ms3dTriangle triangle(uint16_t a, uint16_t b, uint16_t c, float seed) {
  writers::Ms3dTriangle t{};
  const uint16_t indices[3] = {a, b, c};
  for (int k = 0; k < 3; ++k) {
    t.vertexIndices[k] = indices[k];
    t.normals[k][0] = 0.125f * float(k) - seed;
    t.normals[k][1] = 0.5f + seed;
    t.normals[k][2] = -0.375f * float(k + 1);
    t.s[k] = seed * float(k) - 0.5f;
    t.t[k] = 0.25f * float(k) + seed * 3.0f;  // up to past 1
  }
  return t;
}

writers::Ms3dMaterial material(const std::string& name, const std::string& texture, float tone) {
  writers::Ms3dMaterial m;
  m.name = name;
  m.texture = texture;
  for (int i = 0; i < 4; ++i) {
    m.ambient[i] = tone * 0.1f + float(i) * 0.01f;
    m.diffuse[i] = tone * 0.2f + float(i) * 0.02f;
    m.specular[i] = tone * 0.3f + float(i) * 0.03f;
    m.emissive[i] = tone * 0.05f + float(i) * 0.04f;
  }
  m.shininess = 10.0f * tone;
  return m;
}

// Six vertices shared between two groups; triangle 0 is in both groups, the groups name the
// materials in reverse order, one texture name has a folder with a backslash.
Ms3dFile twoGroups() {
  Ms3dFile f;
  f.vertices = {{{0, 0, 0}}, {{1, 0, 0}},     {{1, 1, 0}},
                {{0, 1, 0}}, {{0.5f, 2, -1}}, {{-3, 0.25f, 7}}};
  f.triangles = {triangle(0, 1, 2, 0.1f), triangle(0, 2, 3, 0.2f), triangle(3, 2, 4, 0.3f),
                 triangle(5, 0, 3, 0.4f)};
  f.groups = {{"front", {0, 2}, 1}, {"back", {3, 1, 0}, 0}};
  f.materials = {material("bark", "Bark.bmp", 1.0f), material("leaf", "leaves\\Leaf.bmp", 2.0f)};
  return f;
}

// One group with a material and one without.
Ms3dFile groupWithoutMaterial() {
  Ms3dFile f = twoGroups();
  f.groups[1].materialIndex = -1;
  f.materials.resize(1);
  return f;
}

// No materials at all; the group says -1.
Ms3dFile noMaterials() {
  Ms3dFile f = twoGroups();
  f.groups = {{"all", {0, 1, 2, 3}, -1}};
  f.materials.clear();
  return f;
}

// A material without a texture, and one whose name fills its field.
Ms3dFile untexturedMaterial() {
  Ms3dFile f = twoGroups();
  f.materials[0].texture = "";
  f.materials[1].texture = std::string(127, 'x') + ".bmp";  // cut to 127 characters
  return f;
}

// A group with no triangles between two with some.
Ms3dFile emptyGroup() {
  Ms3dFile f = twoGroups();
  f.groups.insert(f.groups.begin() + 1, {"nothing", {}, 0});
  return f;
}

std::string text(const aiVector3D& v) {
  std::ostringstream s;
  s << v.x << "," << v.y << "," << v.z;
  return s.str();
}

// Every difference between the two readings of one file, one line each (at most a few per kind).
class Comparison {
 public:
  void differ(const std::string& what) {
    if (lines_.size() < 12) lines_.push_back(what);
    ++count_;
  }
  bool same() const { return count_ == 0; }
  std::string report() const {
    std::string r = std::to_string(count_) + " differences:";
    for (const std::string& l : lines_) r += "\n    " + l;
    return r;
  }

 private:
  std::vector<std::string> lines_;
  size_t count_ = 0;
};

bool equal3(const float* ours, const aiVector3D& theirs) {
  return ours[0] == theirs.x && ours[1] == theirs.y && ours[2] == theirs.z;
}

void compareMaterial(const Material& ours, const aiMaterial& theirs, const std::string& where,
                     Comparison& c) {
  struct Colour {
    const char* key;
    unsigned type, index;
    const float* value;
  };
  const Colour colours[] = {{AI_MATKEY_COLOR_AMBIENT, ours.ambient},
                            {AI_MATKEY_COLOR_DIFFUSE, ours.diffuse},
                            {AI_MATKEY_COLOR_SPECULAR, ours.specular},
                            {AI_MATKEY_COLOR_EMISSIVE, ours.emissive}};
  for (const Colour& colour : colours) {
    aiColor4D v;
    if (theirs.Get(colour.key, colour.type, colour.index, v) != AI_SUCCESS) {
      c.differ(where + ": assimp has no " + colour.key);
    } else if (v.r != colour.value[0] || v.g != colour.value[1] || v.b != colour.value[2] ||
               v.a != colour.value[3]) {
      c.differ(where + ": " + colour.key + " differs");
    }
  }
  float shininess = -1;
  if (theirs.Get(AI_MATKEY_SHININESS, shininess) != AI_SUCCESS || shininess != ours.shininess) {
    c.differ(where + ": shininess " + std::to_string(ours.shininess) + " against " +
             std::to_string(shininess));
  }
  aiString texture;
  const std::string theirsTexture = theirs.Get(AI_MATKEY_TEXTURE_DIFFUSE(0), texture) == AI_SUCCESS
                                        ? texture.C_Str()
                                        : "";
  if (theirsTexture != ours.textureFileName) {
    c.differ(where + ": texture \"" + ours.textureFileName + "\" against \"" + theirsTexture +
             "\"");
  }
}

// Our model against assimp's scene of the same file.
Comparison compare(const Ms3dModel& ours, const aiScene& theirs) {
  Comparison c;
  if (int(theirs.mNumMeshes) != ours.meshCount) {
    c.differ("groups: " + std::to_string(ours.meshCount) + " against " +
             std::to_string(theirs.mNumMeshes) + " meshes");
    return c;
  }
  // assimp adds one default material when a group has none, after the file's own.
  bool anyWithout = false;
  for (int g = 0; g < ours.meshCount; ++g) anyWithout |= ours.meshes[g].materialIndex < 0;
  const unsigned materials = unsigned(ours.materialCount) + (anyWithout ? 1 : 0);
  if (theirs.mNumMaterials != materials) {
    c.differ("materials: " + std::to_string(ours.materialCount) + " (and a default: " +
             (anyWithout ? "yes" : "no") + ") against " + std::to_string(theirs.mNumMaterials));
  }
  for (int m = 0; m < ours.materialCount && unsigned(m) < theirs.mNumMaterials; ++m) {
    compareMaterial(ours.materials[m], *theirs.mMaterials[m], "material " + std::to_string(m), c);
  }
  for (int g = 0; g < ours.meshCount; ++g) {
    const Mesh& group = ours.meshes[g];
    const aiMesh& mesh = *theirs.mMeshes[g];
    const std::string where = "group " + std::to_string(g);
    const unsigned expectedMaterial = group.materialIndex < 0 ? unsigned(ours.materialCount)
                                                              : unsigned(group.materialIndex);
    if (mesh.mMaterialIndex != expectedMaterial) {
      c.differ(where + ": material " + std::to_string(group.materialIndex) + " against " +
               std::to_string(mesh.mMaterialIndex));
    }
    if (int(mesh.mNumFaces) != group.triangleCount || mesh.mNumVertices != mesh.mNumFaces * 3 ||
        mesh.mNormals == nullptr || mesh.mTextureCoords[0] == nullptr) {
      c.differ(where + ": " + std::to_string(group.triangleCount) + " triangles against " +
               std::to_string(mesh.mNumFaces) + " faces of " + std::to_string(mesh.mNumVertices) +
               " vertices");
      continue;
    }
    for (int f = 0; f < group.triangleCount; ++f) {
      const Triangle& tri = ours.triangles[group.triangleIndices[f]];
      const aiFace& face = mesh.mFaces[f];
      for (int k = 0; k < 3; ++k) {
        const std::string corner = where + ", triangle " + std::to_string(f) + ", corner " +
                                   std::to_string(k);
        if (face.mNumIndices != 3 || face.mIndices[k] >= mesh.mNumVertices) {
          c.differ(corner + ": face has no such corner");
          continue;
        }
        const unsigned v = face.mIndices[k];
        const float* position = ours.vertices[tri.vertexIndices[k]].position;
        if (!equal3(position, mesh.mVertices[v])) {
          c.differ(corner + ": position against " + text(mesh.mVertices[v]));
        }
        if (!equal3(tri.normals[k], mesh.mNormals[v])) {
          c.differ(corner + ": normal against " + text(mesh.mNormals[v]));
        }
        const aiVector3D& uv = mesh.mTextureCoords[0][v];
        if (tri.s[k] != uv.x || tri.t[k] != uv.y) {
          c.differ(corner + ": s, t " + std::to_string(tri.s[k]) + "," + std::to_string(tri.t[k]) +
                   " against " + text(uv));
        }
      }
    }
  }
  return c;
}

class Ms3dPeers : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::headless::setMessagesQuiet(true);
    ASSERT_TRUE(scratch_.made());
  }

  // Writes the file, loads it both ways and compares; "" when they agree.
  std::string check(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = (scratch_ / name).string();
    if (!writers::writeFileBytes(path, bytes)) return name + ": cannot write it";
    Ms3dModel ours;
    if (!ours.load(path.c_str(), nullptr)) return name + ": Ms3dModel::load refused it";
    Assimp::Importer importer;
    const aiScene* theirs = importer.ReadFile(path, 0);
    if (theirs == nullptr) return name + ": assimp refused it: " + importer.GetErrorString();
    const Comparison c = compare(ours, *theirs);
    ++compared_;
    return c.same() ? "" : name + ": " + c.report();
  }

  testsupport::ScratchFolder scratch_{"ms3d_peer"};
  int compared_ = 0;
};

TEST_F(Ms3dPeers, EveryGeneratedModelLoadsAsAssimpReadsIt) {
  std::string disagreements;
  for (const assetgen::AssetFile& asset : assetgen::makeAssets()) {
    const std::string& path = asset.path;
    if (path.size() < 5 || path.compare(path.size() - 5, 5, ".ms3d") != 0) continue;
    const std::string d = check(path.substr(path.rfind('/') + 1), asset.bytes);
    if (!d.empty()) disagreements += "\n  " + d;
  }
  EXPECT_EQ(disagreements, "");
  EXPECT_EQ(compared_, 15);  // the snow tile, ten trees, the skier's three pieces and the whole
}

TEST_F(Ms3dPeers, WriterFixturesLoadAsAssimpReadsThem) {
  const struct {
    const char* name;
    Ms3dFile file;
  } fixtures[] = {
      {"two-groups.ms3d", twoGroups()},     {"group-without-material.ms3d", groupWithoutMaterial()},
      {"no-materials.ms3d", noMaterials()}, {"untextured-material.ms3d", untexturedMaterial()},
      {"empty-group.ms3d", emptyGroup()},
  };
  std::string disagreements;
  for (const auto& fixture : fixtures) {
    const std::string d = check(fixture.name, writers::encodeMs3d(fixture.file));
    if (!d.empty()) disagreements += "\n  " + d;
  }
  EXPECT_EQ(disagreements, "");
  EXPECT_EQ(compared_, int(std::size(fixtures)));
}

// The comparison itself finds a difference: a copy of a fixture with one corner's normal
// changed, read by assimp, against our reading of the original.
TEST_F(Ms3dPeers, AChangedCornerIsReported) {
  Ms3dFile changed = twoGroups();
  changed.triangles[2].normals[1][2] += 0.5f;
  const std::string original = (scratch_ / "original.ms3d").string();
  const std::string copy = (scratch_ / "changed.ms3d").string();
  ASSERT_TRUE(writers::writeFileBytes(original, writers::encodeMs3d(twoGroups())));
  ASSERT_TRUE(writers::writeFileBytes(copy, writers::encodeMs3d(changed)));
  Ms3dModel ours;
  ASSERT_TRUE(ours.load(original.c_str(), nullptr));
  Assimp::Importer importer;
  const aiScene* theirs = importer.ReadFile(copy, 0);
  ASSERT_NE(theirs, nullptr) << importer.GetErrorString();
  const Comparison c = compare(ours, *theirs);
  EXPECT_FALSE(c.same());
  EXPECT_NE(c.report().find("group 0, triangle 1, corner 1: normal"), std::string::npos)
      << c.report();
}

}  // namespace
