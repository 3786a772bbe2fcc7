// Model drawing in OpenGL 1.1 immediate mode, texture creation for materials, and freeing.

#include "model/mesh_model.h"

#include <GL/gl.h>

#include "model/mesh_walk.h"
#include "model/texture.h"

namespace {

// Sends a mesh's triangles: one glBegin/glEnd per mesh, three calls per corner.
struct CornerEmitter {
  static void corner(const Triangle& tri, int c, const Vertex& v) {
    glNormal3fv(tri.normals[c]);
    glTexCoord2f(tri.s[c], tri.t[c]);
    glVertex3fv(v.position);
  }
  static void endMesh() { glEnd(); }
};

// Lit drawing: each mesh's material and texture are set once, before its triangles. A mesh
// without a material keeps whatever colours were set last.
struct LitDrawer : CornerEmitter {
  static void beginMesh(const Mesh&, const Material* material) {
    if (!material) {
      glDisable(GL_TEXTURE_2D);
    } else {
      glMaterialfv(GL_FRONT, GL_AMBIENT, material->ambient);
      glMaterialfv(GL_FRONT, GL_DIFFUSE, material->diffuse);
      glMaterialfv(GL_FRONT, GL_SPECULAR, material->specular);
      glMaterialfv(GL_FRONT, GL_EMISSION, material->emissive);
      glMaterialf(GL_FRONT, GL_SHININESS, material->shininess);
      if (material->textureName != 0) {
        glBindTexture(GL_TEXTURE_2D, material->textureName);
        glEnable(GL_TEXTURE_2D);
      } else {
        glDisable(GL_TEXTURE_2D);
      }
    }
    glBegin(GL_TRIANGLES);
  }
};

// Silhouette drawing: every colour black, shininess untouched, the material ignored.
struct ShadowDrawer : CornerEmitter {
  static void beginMesh(const Mesh&, const Material*) {
    static const GLfloat BLACK[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glMaterialfv(GL_FRONT, GL_AMBIENT, BLACK);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, BLACK);
    glMaterialfv(GL_FRONT, GL_SPECULAR, BLACK);
    glMaterialfv(GL_FRONT, GL_EMISSION, BLACK);
    glBegin(GL_TRIANGLES);
  }
};

void setTexturing(GLboolean enabled) {
  if (enabled)
    glEnable(GL_TEXTURE_2D);
  else
    glDisable(GL_TEXTURE_2D);
}

}  // namespace

MeshModel::~MeshModel() { clear(); }

void MeshModel::clear() {
  for (int32_t i = 0; i < meshCount; ++i) delete[] meshes[i].triangleIndices;
  for (int32_t i = 0; i < materialCount; ++i) delete[] materials[i].textureFileName;
  delete[] meshes;
  meshes = nullptr;
  meshCount = 0;
  delete[] materials;
  materials = nullptr;
  materialCount = 0;
  delete[] triangles;
  triangles = nullptr;
  triangleCount = 0;
  delete[] vertices;
  vertices = nullptr;
  vertexCount = 0;
}

void MeshModel::render() const {
  const GLboolean texturing = glIsEnabled(GL_TEXTURE_2D);
  LitDrawer drawer;
  meshwalk::walk(*this, drawer);
  setTexturing(texturing);
}

void MeshModel::renderShadow() const {
  const GLboolean texturing = glIsEnabled(GL_TEXTURE_2D);
  glDisable(GL_TEXTURE_2D);
  ShadowDrawer drawer;
  meshwalk::walk(*this, drawer);
  setTexturing(texturing);
}

void MeshModel::loadTextures() {
  for (int32_t i = 0; i < materialCount; ++i) {
    Material& m = materials[i];
    m.textureName = m.textureFileName[0] == '\0' ? 0 : loadTexture(m.textureFileName);
  }
}
