// Ms3dModel::load and parse: what a file fills in, which files are refused, and that broken
// files never make the loader read outside the file's bytes. Fixtures come from the MS3D writer.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "model/mesh_model.h"
#include "model/mesh_walk.h"
#include "model/ms3d_model.h"
#include "tests/support/corpora.h"
#include "tests/support/files.h"
#include "tools/writers/byte_writer.h"
#include "tools/writers/ms3d_writer.h"

namespace {

using writers::Ms3dFile;

// Checks Ms3dModel against MS3D images built in memory by writers::encodeMs3d, against the same
// images written to disk and read through load, and against real files when a corpus is present.
// parseBytes feeds an image to parse. expectEmpty checks the all-zero, all-null state that
// construction, clear and every refused parse must leave. WalkLog records what meshwalk::walk
// hands its visitor, so out-of-range indices can be shown to be skipped, and Ms3dLoadFile gives
// load tests a scratch folder. MATERIAL_RECORD is the byte length of one material record, used to
// find the last record from the end of a file written without a trailer.
constexpr size_t MATERIAL_RECORD = 361;

// Builds a triangle on the given vertex indices with every normal (0, 0, 1) and corner coordinates
// s = 0.1, 0.2, 0.3 and t = 0, 0.25, 0.5, distinct per corner so a swapped or unflipped value
// shows in an assertion.
writers::Ms3dTriangle triangle(uint16_t a, uint16_t b, uint16_t c) {
  writers::Ms3dTriangle t{};
  t.vertexIndices[0] = a;
  t.vertexIndices[1] = b;
  t.vertexIndices[2] = c;
  for (auto& n : t.normals) {
    n[0] = 0.0f;
    n[1] = 0.0f;
    n[2] = 1.0f;
  }
  for (int i = 0; i < 3; ++i) {
    t.s[i] = 0.1f * static_cast<float>(i + 1);
    t.t[i] = 0.25f * static_cast<float>(i);
  }
  return t;
}

// Makes a material named "mat" with the given texture file name; every other field keeps the
// writer's default.
writers::Ms3dMaterial material(const std::string& texture) {
  writers::Ms3dMaterial m;
  m.name = "mat";
  m.texture = texture;
  return m;
}

// Four vertices, two triangles in one group with material 0, one material "wood.bmp".
Ms3dFile smallModel() {
  Ms3dFile f;
  // Each entry is a position and a bone id; the ids 3, -1, 0 and 1 include a negative one, so a
  // bone id read as unsigned would fail the checks.
  f.vertices = {{{0, 0, 0}, 3}, {{1, 0, 0}, -1}, {{1, 1, 0}, 0}, {{0, 1, 0}, 1}};
  f.triangles = {triangle(0, 1, 2), triangle(0, 2, 3)};
  f.groups = {{"quad", {0, 1}, 0}};
  f.materials = {material("wood.bmp")};
  // One component is set in each colour, each in a different slot, so a colour read from the wrong
  // offset or slot shows.
  f.materials[0].ambient[0] = 0.5f;
  f.materials[0].diffuse[1] = 0.25f;
  f.materials[0].specular[2] = 0.75f;
  f.materials[0].emissive[3] = 0.125f;
  f.materials[0].shininess = 17.0f;
  return f;
}

// Passes the image with its exact size; textureOverride defaults to none, so files keep their own
// texture names.
bool parseBytes(Ms3dModel& model, const std::vector<uint8_t>& bytes,
                const char* textureOverride = nullptr) {
  return model.parse(bytes.data(), bytes.size(), textureOverride);
}

// Asserts the state of a model holding nothing: every count zero and every array null, as after
// construction, clear, or a refused parse or load.
void expectEmpty(const MeshModel& m) {
  EXPECT_EQ(m.meshCount, 0);
  EXPECT_EQ(m.meshes, nullptr);
  EXPECT_EQ(m.materialCount, 0);
  EXPECT_EQ(m.materials, nullptr);
  EXPECT_EQ(m.triangleCount, 0);
  EXPECT_EQ(m.triangles, nullptr);
  EXPECT_EQ(m.vertexCount, 0);
  EXPECT_EQ(m.vertices, nullptr);
}

// What the drawing walk sends: which triangles of each mesh, and whether it had a material.
struct WalkLog {
  // One entry per mesh in walk order; null when the walk found no usable material.
  std::vector<const Material*> materials;
  std::vector<std::vector<int32_t>> corners;  // vertex index per corner, per mesh
  const MeshModel* model;
  void beginMesh(const Mesh&, const Material* m) {
    materials.push_back(m);
    corners.emplace_back();
  }
  void corner(const Triangle&, int, const Vertex& v) {
    // The vertex's index is its distance from the start of the model's vertex array, which holds
    // only because the walk hands out references into that array; beginMesh must come first so
    // back() exists.
    corners.back().push_back(static_cast<int32_t>(&v - model->vertices));
  }
  void endMesh() {}
};

WalkLog walkOf(const MeshModel& m) {
  // model is set before walking because corner needs it to turn each vertex reference back into an
  // index.
  WalkLog log{{}, {}, &m};
  meshwalk::walk(m, log);
  return log;
}

// A folder of its own for the files a test writes; removed afterwards.
class Ms3dLoadFile : public ::testing::Test {
 protected:
  // ASSERT stops a test whose scratch folder could not be made before it writes anything.
  void SetUp() override { ASSERT_TRUE(dir_.made()); }
  std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = (dir_ / name).string();
    // EXPECT rather than ASSERT, so the path is still returned and the test goes on to show the
    // failed load.
    EXPECT_TRUE(writers::writeFileBytes(path, bytes));
    return path;
  }
  testsupport::ScratchFolder dir_{"ms3d_loader"};
};

TEST(Ms3dLoader, ConstructedModelIsEmpty) {
  Ms3dModel m;
  expectEmpty(m);
}

TEST(Ms3dLoader, CopiesEveryRecordField) {
  Ms3dModel m;
  ASSERT_TRUE(parseBytes(m, writers::encodeMs3d(smallModel())));
  ASSERT_EQ(m.vertexCount, 4);
  EXPECT_EQ(m.vertices[0].boneId, 3);
  EXPECT_EQ(m.vertices[1].boneId, -1);
  EXPECT_FLOAT_EQ(m.vertices[2].position[0], 1.0f);
  EXPECT_FLOAT_EQ(m.vertices[2].position[1], 1.0f);
  EXPECT_FLOAT_EQ(m.vertices[3].position[0], 0.0f);

  ASSERT_EQ(m.triangleCount, 2);
  EXPECT_EQ(m.triangles[1].vertexIndices[0], 0);
  EXPECT_EQ(m.triangles[1].vertexIndices[1], 2);
  EXPECT_EQ(m.triangles[1].vertexIndices[2], 3);
  EXPECT_FLOAT_EQ(m.triangles[0].normals[2][2], 1.0f);
  // s as in the file; t stored as 1 - t: file t 0, 0.25, 0.5 -> 1, 0.75, 0.5.
  EXPECT_FLOAT_EQ(m.triangles[0].s[0], 0.1f);
  EXPECT_FLOAT_EQ(m.triangles[0].s[2], 0.3f);
  EXPECT_FLOAT_EQ(m.triangles[0].t[0], 1.0f);
  EXPECT_FLOAT_EQ(m.triangles[0].t[1], 0.75f);
  EXPECT_FLOAT_EQ(m.triangles[0].t[2], 0.5f);

  ASSERT_EQ(m.meshCount, 1);
  EXPECT_EQ(m.meshes[0].materialIndex, 0);
  ASSERT_EQ(m.meshes[0].triangleCount, 2);
  EXPECT_EQ(m.meshes[0].triangleIndices[0], 0);
  EXPECT_EQ(m.meshes[0].triangleIndices[1], 1);

  ASSERT_EQ(m.materialCount, 1);
  const Material& mat = m.materials[0];
  EXPECT_FLOAT_EQ(mat.ambient[0], 0.5f);
  EXPECT_FLOAT_EQ(mat.diffuse[1], 0.25f);
  EXPECT_FLOAT_EQ(mat.specular[2], 0.75f);
  EXPECT_FLOAT_EQ(mat.emissive[3], 0.125f);
  EXPECT_FLOAT_EQ(mat.shininess, 17.0f);
  // parse alone makes no texture, so the texture name stays 0 while the file name is copied.
  EXPECT_EQ(mat.textureName, 0u);
  EXPECT_STREQ(mat.textureFileName, "wood.bmp");
}

TEST(Ms3dLoader, IndicesWidenWithoutSign) {
  Ms3dFile f;
  // 65535 and 40000 have the top bit set: read as signed 16-bit they would become -1 and -25536,
  // so matching them shows the loader widens them as unsigned.
  f.triangles = {triangle(65535, 40000, 7)};
  // The group refers to triangles that do not exist; loading still keeps its indices as written.
  f.groups = {{"g", {65535, 32768}, -1}};
  Ms3dModel m;
  ASSERT_TRUE(parseBytes(m, writers::encodeMs3d(f)));
  EXPECT_EQ(m.triangles[0].vertexIndices[0], 65535);
  EXPECT_EQ(m.triangles[0].vertexIndices[1], 40000);
  EXPECT_EQ(m.meshes[0].triangleIndices[0], 65535);
  EXPECT_EQ(m.meshes[0].triangleIndices[1], 32768);
}

TEST(Ms3dLoader, VersionsAndIdentifier) {
  struct Case {
    const char* identifier;
    int32_t version;
    bool loads;
  };
  const Case cases[] = {
      {"MS3D000000", 3, true},           {"MS3D000000", 4, true},  {"MS3D000000", 2, false},
      {"MS3D000000", 5, false},          {"MS3D000000", 0, false}, {"MS3D000000", -1, false},
      {"MS3D000000", 0x7FFFFFFF, false}, {"MS3D000001", 4, false}, {"ms3d000000", 4, false},
      {"XXXXXXXXXX", 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.identifier) + " v" + std::to_string(c.version));
    Ms3dFile f = smallModel();
    // Copies exactly the 10 identifier characters, without the string's terminator, so each case
    // sets the whole field.
    std::memcpy(f.identifier, c.identifier, 10);
    f.version = c.version;
    Ms3dModel m;
    // Only versions 3 and 4 with the exact identifier load; one changed digit or lowercase letters
    // are enough to refuse, and a refused parse must leave the model empty.
    EXPECT_EQ(parseBytes(m, writers::encodeMs3d(f)), c.loads);
    if (c.loads) {
      EXPECT_EQ(m.vertexCount, 4);
      EXPECT_EQ(m.materialCount, 1);
    } else {
      expectEmpty(m);
    }
  }
}

TEST(Ms3dLoader, ZeroCountsGiveEmptyArrays) {
  // Each section in turn empty, and all of them.
  for (int empty = 0; empty <= 4; ++empty) {
    SCOPED_TRACE(empty);
    Ms3dFile f = smallModel();
    // empty 0 to 3 clear one section each, 4 clears all four; clearing the vertices while
    // triangles remain leaves triangles that name vertices which do not exist.
    if (empty == 0 || empty == 4) f.vertices.clear();
    if (empty == 1 || empty == 4) f.triangles.clear();
    if (empty == 2 || empty == 4) f.groups.clear();
    if (empty == 3 || empty == 4) f.materials.clear();
    Ms3dModel m;
    ASSERT_TRUE(parseBytes(m, writers::encodeMs3d(f)));
    EXPECT_EQ(m.vertexCount, static_cast<int32_t>(f.vertices.size()));
    // A zero count must come with a null array, not an empty allocation.
    EXPECT_EQ(m.vertices == nullptr, f.vertices.empty());
    EXPECT_EQ(m.triangleCount, static_cast<int32_t>(f.triangles.size()));
    EXPECT_EQ(m.triangles == nullptr, f.triangles.empty());
    EXPECT_EQ(m.meshCount, static_cast<int32_t>(f.groups.size()));
    EXPECT_EQ(m.meshes == nullptr, f.groups.empty());
    EXPECT_EQ(m.materialCount, static_cast<int32_t>(f.materials.size()));
    EXPECT_EQ(m.materials == nullptr, f.materials.empty());
    walkOf(m);  // whatever is left, walking it stays inside the arrays
  }
}

TEST(Ms3dLoader, GroupWithoutTrianglesHasNoIndexList) {
  Ms3dFile f = smallModel();
  // An extra group with no triangle indices and material 0.
  f.groups.push_back({"empty", {}, 0});
  Ms3dModel m;
  ASSERT_TRUE(parseBytes(m, writers::encodeMs3d(f)));
  ASSERT_EQ(m.meshCount, 2);
  EXPECT_EQ(m.meshes[1].triangleCount, 0);
  EXPECT_EQ(m.meshes[1].triangleIndices, nullptr);
}

TEST(Ms3dLoader, MaterialByteIsSignExtended) {
  // One group per material byte 0..255: 0..127 name a material, 128..255 are negative (none).
  Ms3dFile f;
  for (int b = 0; b < 256; ++b)
    f.groups.push_back({"g", {}, static_cast<int8_t>(static_cast<uint8_t>(b))});
  Ms3dModel m;
  ASSERT_TRUE(parseBytes(m, writers::encodeMs3d(f)));
  ASSERT_EQ(m.meshCount, 256);
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(m.meshes[b].materialIndex, b < 128 ? b : b - 256);
  }
  EXPECT_EQ(m.meshes[255].materialIndex, -1);
}

TEST(Ms3dLoader, TextureOverrideReplacesEveryMaterialsName) {
  Ms3dFile f = smallModel();
  f.materials = {material("bark.bmp"), material(""), material("needles.bmp")};
  Ms3dModel m;
  // The override replaces the names of all three materials, the empty one included.
  ASSERT_TRUE(parseBytes(m, writers::encodeMs3d(f), "Snow3.bmp"));
  ASSERT_EQ(m.materialCount, 3);
  for (int i = 0; i < 3; ++i) EXPECT_STREQ(m.materials[i].textureFileName, "Snow3.bmp");
  // Each material owns its own copy.
  EXPECT_NE(m.materials[0].textureFileName, m.materials[2].textureFileName);

  // Parsing again into the same model without an override gives back the file's own names, so the
  // override does not stick to the model and each parse replaces what came before.
  ASSERT_TRUE(parseBytes(m, writers::encodeMs3d(f)));
  EXPECT_STREQ(m.materials[0].textureFileName, "bark.bmp");
  EXPECT_STREQ(m.materials[1].textureFileName, "");
  EXPECT_STREQ(m.materials[2].textureFileName, "needles.bmp");
}

TEST(Ms3dLoader, TextureOverrideWithoutMaterialsIsIgnored) {
  Ms3dFile f = smallModel();
  f.materials.clear();
  Ms3dModel m;
  // With no materials there is nothing to rename, and the override allocates nothing.
  ASSERT_TRUE(parseBytes(m, writers::encodeMs3d(f), "Snow1.bmp"));
  EXPECT_EQ(m.materialCount, 0);
  EXPECT_EQ(m.materials, nullptr);
}

TEST(Ms3dLoader, TextureFieldWithoutNulStopsAtFieldEnd) {
  Ms3dFile f = smallModel();
  // No trailer, so the last material record ends the file.
  f.animationTrailer = false;
  std::vector<uint8_t> bytes = writers::encodeMs3d(f);
  // Fill the texture field (offset 105 of the last material record) and the alpha-map field
  // after it with letters: no NUL anywhere until the end of the file.
  const size_t texture = bytes.size() - MATERIAL_RECORD + 105;
  std::memset(&bytes[texture], 'a', 128);
  std::memset(&bytes[texture + 128], 'b', 128);
  Ms3dModel m;
  ASSERT_TRUE(parseBytes(m, bytes));
  // The name holds exactly the 128 bytes of the texture field: the loader bounds the copy by the
  // field and ends the string itself instead of running on into the alpha map. Since 105 + 128 +
  // 128 = 361, the b's reach the file's last byte.
  EXPECT_EQ(std::string(m.materials[0].textureFileName), std::string(128, 'a'));
}

TEST(Ms3dLoader, DataAfterMaterialsIsIgnored) {
  Ms3dFile f = smallModel();
  f.animationTrailer = false;
  const std::vector<uint8_t> bare = writers::encodeMs3d(f);
  std::vector<uint8_t> trailing = bare;
  // 1000 arbitrary bytes (i * 37 cut to 8 bits) after the materials.
  for (int i = 0; i < 1000; ++i) trailing.push_back(static_cast<uint8_t>(i * 37));
  f.animationTrailer = true;
  const std::vector<uint8_t> animated = writers::encodeMs3d(f);

  for (const std::vector<uint8_t>* bytes :
       std::initializer_list<const std::vector<uint8_t>*>{&bare, &trailing, &animated}) {
    Ms3dModel m;
    ASSERT_TRUE(parseBytes(m, *bytes));
    EXPECT_EQ(m.vertexCount, 4);
    EXPECT_EQ(m.triangleCount, 2);
    EXPECT_EQ(m.meshCount, 1);
    ASSERT_EQ(m.materialCount, 1);
    EXPECT_STREQ(m.materials[0].textureFileName, "wood.bmp");
  }
}

// Every prefix of a file that ends inside its header or sections is refused: each one lives in
// an allocation of exactly its length, so a read past it is an AddressSanitizer error.
TEST(Ms3dLoader, EveryTruncationIsRefusedWithoutReadingPastTheEnd) {
  Ms3dFile f = smallModel();
  // A second group and a second material, so cuts also fall between two records of the same
  // section.
  f.groups.push_back({"second", {1}, -1});
  f.materials.push_back(material("leaf.bmp"));
  f.animationTrailer = false;
  const std::vector<uint8_t> whole = writers::encodeMs3d(f);
  // Every strict prefix, from 0 bytes to one short of the whole.
  for (size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE(length);
    const std::vector<uint8_t> prefix(whole.data(), whole.data() + length);
    Ms3dModel m;
    // Length 0 passes a null pointer, so an empty input must be refused without reading data.
    EXPECT_FALSE(m.parse(length ? prefix.data() : nullptr, length, nullptr));
    expectEmpty(m);
  }
  Ms3dModel m;
  // The whole image loads, so each refusal above comes from its cut alone.
  EXPECT_TRUE(parseBytes(m, whole));
}

// Section boundaries and mid-record cuts, named, for a readable failure.
TEST(Ms3dLoader, CountsPastTheEndAreRefused) {
  Ms3dFile f = smallModel();
  f.animationTrailer = false;
  const std::vector<uint8_t> whole = writers::encodeMs3d(f);
  // Offsets of each section's count: the 14-byte header, then a 2-byte count and 15 bytes per
  // vertex, so triangles = 14 + 2 + 60 = 76.
  const size_t vertices = 14, triangles = vertices + 2 + size_t{4} * 15;
  // 70 bytes per triangle: groups = 76 + 2 + 140 = 218.
  const size_t groups = triangles + 2 + size_t{2} * 70;
  // One group of 36 fixed bytes plus 2 per triangle index: materials = 218 + 2 + 36 + 4 = 260.
  const size_t materials = groups + 2 + 36 + size_t{2} * 2;
  // The single material record ends the file: 260 + 2 + 361 = 623 bytes.
  ASSERT_EQ(whole.size(), materials + 2 + MATERIAL_RECORD);
  struct Case {
    const char* what;
    size_t length;
  };
  // Each cut lands on a count, inside a record, or one byte before the last record ends; for
  // example groups + 2 + 35 + 1 keeps one byte of the first group's first index.
  const Case cases[] = {
      {"header only", 14},
      {"vertex count cut", vertices + 1},
      {"inside the first vertex", vertices + 2 + 7},
      {"before the last vertex", triangles - 15},
      {"no triangle count", triangles},
      {"inside a triangle", triangles + 2 + 69},
      {"no group count", groups},
      {"group name cut", groups + 2 + 10},
      {"group indices cut", groups + 2 + 35 + 1},
      {"no material byte", materials - 1},
      {"no material count", materials},
      {"inside the material", materials + 2 + 200},
      {"one byte short", whole.size() - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> prefix(whole.data(), whole.data() + c.length);
    Ms3dModel m;
    EXPECT_FALSE(parseBytes(m, prefix));
    expectEmpty(m);
  }

  // Counts that promise far more records than the file holds.
  struct Patch {
    const char* what;
    size_t at;
  };
  const Patch patches[] = {{"vertex count", vertices},
                           {"triangle count", triangles},
                           {"group count", groups},
                           {"group's triangle count", groups + 2 + 33},
                           {"material count", materials}};
  for (const Patch& p : patches) {
    SCOPED_TRACE(p.what);
    std::vector<uint8_t> bytes = whole;
    // 0xFF in both bytes makes the count 65535 whichever byte comes first, far more records than
    // 623 bytes can hold; the group's triangle count sits 33 bytes into its record, 2 bytes before
    // its indices at 35.
    bytes[p.at] = 0xFF;
    bytes[p.at + 1] = 0xFF;
    Ms3dModel m;
    EXPECT_FALSE(parseBytes(m, bytes));
    expectEmpty(m);
  }
}

TEST(Ms3dLoader, RefusedParseEmptiesAFilledModel) {
  Ms3dModel m;
  ASSERT_TRUE(parseBytes(m, writers::encodeMs3d(smallModel())));
  std::vector<uint8_t> truncated = writers::encodeMs3d(smallModel());
  // Cuts 400 bytes off an image that loaded a moment ago.
  truncated.resize(truncated.size() - 400);
  EXPECT_FALSE(parseBytes(m, truncated));
  // The refused parse drops what the earlier parse filled in, rather than leaving it partly
  // replaced.
  expectEmpty(m);
}

// Indices past their arrays load as they are; the drawing walk skips what they would reach.
TEST(Ms3dLoader, IndicesPastTheirArraysLoadAndAreSkippedWhenWalked) {
  Ms3dFile f = smallModel();
  f.triangles.push_back(triangle(0, 4, 1));  // vertex 4 of 4
  f.triangles.push_back(triangle(65535, 0, 1));
  f.groups = {{"a", {0, 2, 1, 3, 4, 65535}, 0},  // bad vertices, triangles 4 and 65535 of 4
              {"b", {1}, 1},                     // material 1 of 1
              {"c", {0}, 127},
              {"d", {1}, -1}};
  Ms3dModel m;
  ASSERT_TRUE(parseBytes(m, writers::encodeMs3d(f)));
  // Out-of-range indices are kept exactly as in the file.
  EXPECT_EQ(m.triangles[2].vertexIndices[1], 4);
  EXPECT_EQ(m.meshes[0].triangleIndices[5], 65535);
  EXPECT_EQ(m.meshes[1].materialIndex, 1);

  // The walk must skip each triangle with a vertex past the array and each triangle index past the
  // array, and give no material when the index is past the end or negative.
  const WalkLog log = walkOf(m);
  ASSERT_EQ(log.materials.size(), 4u);
  EXPECT_EQ(log.materials[0], &m.materials[0]);
  EXPECT_EQ(log.materials[1], nullptr);
  EXPECT_EQ(log.materials[2], nullptr);
  EXPECT_EQ(log.materials[3], nullptr);
  // Mesh a lists triangles 0, 2, 1, 3, 4, 65535: triangle 2 names vertex 4 of 4, triangle 3 names
  // vertex 65535, and 4 and 65535 are past the four triangles, so only triangles 0 and 1 give
  // corners.
  EXPECT_EQ(log.corners[0], (std::vector<int32_t>{0, 1, 2, 0, 2, 3}));
  // Mesh b keeps triangle 1 but has no material, since index 1 of a single material is past the
  // end.
  EXPECT_EQ(log.corners[1], (std::vector<int32_t>{0, 2, 3}));
  // Mesh c's material 127 is past the end too; mesh d's -1 also gives null.
  EXPECT_EQ(log.corners[2], (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(Ms3dLoadFile, LoadReadsAFileAndRefusesWhatCannotBeRead) {
  Ms3dModel m;
  const std::string good = write("Tree.ms3d", writers::encodeMs3d(smallModel()));
  // load reads the file written by write and fills the model as parse does.
  ASSERT_TRUE(m.load(good.c_str(), nullptr));
  EXPECT_EQ(m.vertexCount, 4);
  EXPECT_STREQ(m.materials[0].textureFileName, "wood.bmp");
  // No context is current: loadTextures ran and gave every material 0.
  EXPECT_EQ(m.materials[0].textureName, 0u);

  // A missing file, an empty file and a folder are refused and leave the model empty; a null path
  // is refused too.
  EXPECT_FALSE(m.load((dir_ / "Missing.ms3d").string().c_str(), nullptr));
  expectEmpty(m);
  EXPECT_FALSE(m.load(write("Empty.ms3d", {}).c_str(), nullptr));
  expectEmpty(m);
  EXPECT_FALSE(m.load(dir_.path().string().c_str(), nullptr));  // a folder
  expectEmpty(m);
  EXPECT_FALSE(m.load(nullptr, nullptr));
}

TEST_F(Ms3dLoadFile, LoadOverAFilledModelReplacesIt) {
  Ms3dFile bigger = smallModel();
  bigger.materials.push_back(material("two.bmp"));
  Ms3dFile bare;
  bare.vertices = {{{5, 5, 5}, 0}};
  Ms3dModel m;
  ASSERT_TRUE(m.load(write("A.ms3d", writers::encodeMs3d(bigger)).c_str(), nullptr));
  ASSERT_EQ(m.materialCount, 2);
  // The override is ignored because B has no materials, and the load replaces A's two materials,
  // group and triangles with B's single vertex.
  ASSERT_TRUE(m.load(write("B.ms3d", writers::encodeMs3d(bare)).c_str(), "Snow2.bmp"));
  EXPECT_EQ(m.vertexCount, 1);
  EXPECT_FLOAT_EQ(m.vertices[0].position[0], 5.0f);
  EXPECT_EQ(m.materialCount, 0);
  EXPECT_EQ(m.meshCount, 0);
  EXPECT_EQ(m.triangleCount, 0);
}

TEST_F(Ms3dLoadFile, LoadTakesBackslashesAsSeparators) {
  const std::string path = write("Snow.ms3d", writers::encodeMs3d(smallModel()));
  std::string windowsName = path;
  // Rewrites every '/' as '\'; load still finds the file, so backslashes are read as directory
  // separators.
  for (char& c : windowsName)
    if (c == '/') c = '\\';
  Ms3dModel m;
  EXPECT_TRUE(m.load(windowsName.c_str(), nullptr));
}

TEST(Ms3dLoader, ClearEmptiesAndIsRepeatable) {
  Ms3dModel m;
  ASSERT_TRUE(parseBytes(m, writers::encodeMs3d(smallModel())));
  m.clear();
  expectEmpty(m);
  // clear on an already empty model leaves it empty.
  m.clear();
  expectEmpty(m);
}

// Files from other programs, with the counts their README lists.
TEST(Ms3dCorpus, EveryFileLoadsWithItsCounts) {
  SKIP_WITHOUT_CORPUS(MS3D_CORPUS);
  struct Case {
    const char* file;
    int vertices, triangles, groups, materials;
  };
  const Case cases[] = {
      {"assimp-InvalidMaterialIndex.ms3d", 1, 1, 1, 1},
      {"assimp-Wuson.ms3d", 2117, 3732, 1, 0},
      {"assimp-jeep1.ms3d", 1190, 2032, 7, 1},
      {"assimp-twospheres.ms3d", 124, 240, 2, 0},
      {"assimp-twospheres_withmats.ms3d", 124, 240, 2, 2},
      {"h3dview-arena.ms3d", 1522, 752, 16, 0},
      {"h3dview-human.ms3d", 362, 536, 9, 4},
      {"h3dview-ninja.ms3d", 839, 1007, 2, 1},
      {"s3dw-Model.ms3d", 0, 0, 0, 1},
      {"s3dw-Ukkelit-Model.ms3d", 8, 12, 1, 2},
      {"s3dw-dwarf2.ms3d", 979, 1896, 4, 3},
      {"s3dw-luoti.ms3d", 10, 13, 1, 1},
      {"soulsheng-tortoise.ms3d", 28051, 7846, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Ms3dModel m;
    // Each file is loaded from disk and its counts are compared with the table.
    ASSERT_TRUE(m.load((std::string(MS3D_CORPUS) + "/" + c.file).c_str(), nullptr));
    EXPECT_EQ(m.vertexCount, c.vertices);
    EXPECT_EQ(m.triangleCount, c.triangles);
    EXPECT_EQ(m.meshCount, c.groups);
    EXPECT_EQ(m.materialCount, c.materials);
    int32_t groupTriangles = 0;
    for (int i = 0; i < m.meshCount; ++i) groupTriangles += m.meshes[i].triangleCount;
    const WalkLog log = walkOf(m);
    size_t corners = 0;
    for (const auto& mesh : log.corners) corners += mesh.size();
    // The walk sends whole triangles only, and at most one per triangle index listed in the
    // groups, because it skips indices past the arrays.
    EXPECT_EQ(corners % 3, 0u);
    EXPECT_LE(corners, 3u * static_cast<size_t>(groupTriangles));
  }
}

TEST(Ms3dCorpus, GroupNamingAMissingMaterialDrawsWithoutOne) {
  SKIP_WITHOUT_CORPUS(MS3D_CORPUS);
  Ms3dModel m;
  ASSERT_TRUE(m.load(MS3D_CORPUS "/assimp-InvalidMaterialIndex.ms3d", nullptr));
  ASSERT_EQ(m.meshCount, 1);
  // The file's only group names a material index at or past the material count, and the walk gives
  // that mesh no material.
  EXPECT_GE(m.meshes[0].materialIndex, m.materialCount);
  const WalkLog log = walkOf(m);
  EXPECT_EQ(log.materials[0], nullptr);
}

// Every prefix of a real file: refused up to the end of its materials, loaded from there on.
TEST(Ms3dCorpus, EveryTruncationOfARealFile) {
  SKIP_WITHOUT_CORPUS(MS3D_CORPUS);
  const std::string path = std::string(MS3D_CORPUS) + "/s3dw-Ukkelit-Model.ms3d";
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  // Reads at most 4096 bytes and shrinks the buffer to what was read; the file fits in that.
  std::vector<uint8_t> whole(4096);
  whole.resize(std::fread(whole.data(), 1, whole.size(), file));
  std::fclose(file);
  size_t firstLoading = 0;
  // Length 0 is left out; prefixes run up to the whole file.
  for (size_t length = 1; length <= whole.size(); ++length) {
    const std::vector<uint8_t> prefix(whole.data(), whole.data() + length);
    Ms3dModel m;
    const bool loaded = parseBytes(m, prefix);
    if (loaded && !firstLoading) firstLoading = length;
    EXPECT_EQ(loaded, firstLoading != 0) << length;  // once loading, every longer prefix loads
  }
  // 8 vertices, 12 triangles, one group of 12, 2 materials.
  EXPECT_EQ(firstLoading, 14u + 2 + 8 * 15 + 2 + 12 * 70 + 2 + 36 + 2 * 12 + 2 + 2 * 361);
}

}  // namespace
