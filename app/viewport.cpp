#include "app/viewport.h"

#include <GL/gl.h>
#include <GL/glu.h>

void resizeViewport(int width, int height) {
  if (height == 0) height = 1;
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, double(width) / double(height), 1.0, 1200.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}
