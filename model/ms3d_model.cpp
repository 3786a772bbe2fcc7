// The MilkShape 3D reader: one read of the whole file into one buffer, parsed in place. Every
// array, index list and file name is one allocation of exact size; nothing is allocated per
// vertex or triangle.

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "model/ms3d_model.h"
#include "platform/files.h"
#include "platform/little_endian.h"

namespace {

constexpr char IDENTIFIER[10] = {'M', 'S', '3', 'D', '0', '0', '0', '0', '0', '0'};
constexpr size_t HEADER_SIZE = 14;
constexpr size_t VERTEX_RECORD = 15;
constexpr size_t TRIANGLE_RECORD = 70;
constexpr size_t GROUP_FIXED = 36;  // flags, name, count, material byte; plus 2 per index
constexpr size_t MATERIAL_RECORD = 361;
constexpr size_t TEXTURE_FIELD = 128;
// The largest file load will read: far beyond any model, small enough to always allocate.
constexpr long MAX_FILE_SIZE = 1L << 30;

// n little-endian floats in a row.
inline void floatsAt(const uint8_t* p, float* out, size_t n) {
  for (size_t i = 0; i < n; ++i) out[i] = platform::readF32(p + 4 * i);
}

// A cursor over the file's bytes that hands out a span only when it lies wholly inside them.
class Cursor {
 public:
  Cursor(const uint8_t* data, size_t size) : p_(data), left_(size) {}

  // The next n bytes, or null (and nothing consumed) when fewer are left.
  const uint8_t* take(size_t n) {
    if (n > left_) return nullptr;
    const uint8_t* at = p_;
    p_ += n;
    left_ -= n;
    return at;
  }
  // Whether count records of size bytes each are still there, without consuming them.
  bool has(size_t count, size_t size) const { return count <= left_ / size; }

 private:
  const uint8_t* p_;
  size_t left_;
};

// A new NUL-terminated copy of n bytes, or null when memory runs out.
char* copyText(const char* text, size_t n) {
  char* copy = new (std::nothrow) char[n + 1];
  if (copy) {
    std::memcpy(copy, text, n);
    copy[n] = '\0';
  }
  return copy;
}

template <class T>
T* allocate(size_t count) {
  return count ? new (std::nothrow) T[count] : nullptr;
}

// A section's record count, taken only when that many records of recordSize bytes follow it:
// each section is checked whole before anything of it is allocated, so a count that runs past
// the end costs nothing.
bool takeCount(Cursor& in, size_t recordSize, size_t& count) {
  const uint8_t* field = in.take(2);
  if (!field) return false;
  count = platform::readU16(field);
  return in.has(count, recordSize);
}

// A section's count, then its array of exactly that many records (left for the caller to fill)
// and the model's count of them.
template <class T>
bool beginSection(Cursor& in, size_t recordSize, T*& array, int32_t& arrayCount, size_t& count) {
  if (!takeCount(in, recordSize, count)) return false;
  array = allocate<T>(count);
  if (count && !array) return false;
  arrayCount = static_cast<int32_t>(count);
  return true;
}

// The identifier and a version of 3 or 4.
bool readHeader(Cursor& in) {
  const uint8_t* header = in.take(HEADER_SIZE);
  if (!header || std::memcmp(header, IDENTIFIER, sizeof IDENTIFIER) != 0) return false;
  const int32_t version = static_cast<int32_t>(platform::readU32(header + 10));
  return version >= 3 && version <= 4;
}

bool readVertices(Cursor& in, MeshModel& model) {
  size_t count = 0;
  if (!beginSection(in, VERTEX_RECORD, model.vertices, model.vertexCount, count)) return false;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* r = in.take(VERTEX_RECORD);
    Vertex& v = model.vertices[i];
    floatsAt(r + 1, v.position, 3);
    v.boneId = static_cast<int8_t>(r[13]);
  }
  return true;
}

bool readTriangles(Cursor& in, MeshModel& model) {
  size_t count = 0;
  if (!beginSection(in, TRIANGLE_RECORD, model.triangles, model.triangleCount, count)) return false;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* r = in.take(TRIANGLE_RECORD);
    Triangle& t = model.triangles[i];
    for (size_t c = 0; c < 3; ++c) t.vertexIndices[c] = platform::readU16(r + 2 + 2 * c);
    floatsAt(r + 8, &t.normals[0][0], 9);
    floatsAt(r + 44, t.s, 3);
    for (size_t c = 0; c < 3; ++c) t.t[c] = 1.0f - platform::readF32(r + 56 + 4 * c);
  }
  return true;
}

// One group record: flags, name, index count, the indices and the material byte.
bool readGroup(Cursor& in, Mesh& mesh) {
  const uint8_t* fixed = in.take(35);  // flags, name, index count
  if (!fixed) return false;
  const size_t n = platform::readU16(fixed + 33);
  const uint8_t* indices = in.take(2 * n);
  const uint8_t* materialByte = indices ? in.take(1) : nullptr;
  if (!materialByte) return false;
  mesh.triangleIndices = allocate<int32_t>(n);
  if (n && !mesh.triangleIndices) return false;
  mesh.triangleCount = static_cast<int32_t>(n);
  for (size_t k = 0; k < n; ++k) mesh.triangleIndices[k] = platform::readU16(indices + 2 * k);
  // A signed byte: 128..255 become negative, which means no material.
  // NOLINTNEXTLINE(bugprone-signed-char-misuse)
  mesh.materialIndex = static_cast<int8_t>(materialByte[0]);
  return true;
}

// Groups are of variable length, so each record's size is checked as it is reached.
bool readGroups(Cursor& in, MeshModel& model) {
  size_t count = 0;
  if (!beginSection(in, GROUP_FIXED, model.meshes, model.meshCount, count)) return false;
  // Mesh fields are set before anything can fail, so clear() frees only what exists.
  for (size_t i = 0; i < count; ++i) model.meshes[i] = Mesh{-1, 0, nullptr};
  for (size_t i = 0; i < count; ++i) {
    if (!readGroup(in, model.meshes[i])) return false;
  }
  return true;
}

// One material record; its texture file name is textureOverride when that is not null.
bool readMaterial(const uint8_t* r, const char* textureOverride, size_t overrideLength,
                  Material& m) {
  floatsAt(r + 32, m.ambient, 4);
  floatsAt(r + 48, m.diffuse, 4);
  floatsAt(r + 64, m.specular, 4);
  floatsAt(r + 80, m.emissive, 4);
  m.shininess = platform::readF32(r + 96);
  m.textureName = 0;
  if (textureOverride) {
    m.textureFileName = copyText(textureOverride, overrideLength);
  } else {
    // A field without a NUL ends at the end of the field.
    const char* field = reinterpret_cast<const char*>(r + 105);
    m.textureFileName = copyText(field, strnlen(field, TEXTURE_FIELD));
  }
  return m.textureFileName != nullptr;
}

// Whatever follows the materials (animation, joints) is never looked at.
bool readMaterials(Cursor& in, MeshModel& model, const char* textureOverride) {
  size_t count = 0;
  if (!beginSection(in, MATERIAL_RECORD, model.materials, model.materialCount, count)) return false;
  // Names are null before anything can fail, so clear() frees only what exists.
  for (size_t i = 0; i < count; ++i) model.materials[i].textureFileName = nullptr;
  const size_t overrideLength = textureOverride ? std::strlen(textureOverride) : 0;
  for (size_t i = 0; i < count; ++i) {
    if (!readMaterial(in.take(MATERIAL_RECORD), textureOverride, overrideLength,
                      model.materials[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool Ms3dModel::load(const char* fileName, const char* textureOverride) {
  clear();
  if (!fileName) return false;
  // Names are Windows-style, as everywhere in the game: a backslash separates folders.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
      std::fopen(platform::nativePath(fileName).c_str(), "rb"), &std::fclose);
  if (!file) return false;
  // The whole file in one read into one buffer. (A mapping costs several times a read here:
  // a page fault per page outweighs the copy for files of this size.) A folder opens too but
  // gives no sensible size, and nothing this large is a model.
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return false;
  const long size = std::ftell(file.get());
  if (size <= 0 || size > MAX_FILE_SIZE || std::fseek(file.get(), 0, SEEK_SET) != 0) return false;
  std::setvbuf(file.get(), nullptr, _IONBF, 0);  // straight into our buffer, no stdio copy
  const std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[static_cast<size_t>(size)]);
  if (!bytes) return false;
  if (std::fread(bytes.get(), 1, static_cast<size_t>(size), file.get()) !=
      static_cast<size_t>(size)) {
    return false;
  }
  if (!parse(bytes.get(), static_cast<size_t>(size), textureOverride)) return false;
  loadTextures();
  return true;
}

bool Ms3dModel::parse(const uint8_t* data, size_t size, const char* textureOverride) {
  clear();
  Cursor in(data, size);
  if (!readHeader(in)) return false;
  if (readVertices(in, *this) && readTriangles(in, *this) && readGroups(in, *this) &&
      readMaterials(in, *this, textureOverride)) {
    return true;
  }
  clear();  // frees whatever the sections before the refused one filled
  return false;
}
