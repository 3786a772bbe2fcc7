// The headless backend's offscreen OpenGL context in the Windows build: a WGL context on a hidden
// window of its own, drawing into a framebuffer object of the asked size (colour RGBA, 24-bit
// depth, 8-bit stencil), so what is drawn never depends on a window being shown. WGL needs a
// display: under Wine, the test runs on an X server of its own.
#include <windows.h>

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>

#include "platform/headless/offscreen_backend.h"
#include "platform/headless/offscreen_gl.h"

namespace platform::backend {

bool offscreenContextIsCurrent() { return wglGetCurrentContext() != nullptr; }

}  // namespace platform::backend

namespace platform::headless {
namespace {

// Framebuffer objects (OpenGL 3.0, or ARB_framebuffer_object) through wglGetProcAddress:
// Windows' opengl32 exports OpenGL 1.1 only.
constexpr GLenum FRAMEBUFFER = 0x8D40;
constexpr GLenum RENDERBUFFER = 0x8D41;
constexpr GLenum RGBA8 = 0x8058;
constexpr GLenum DEPTH24_STENCIL8 = 0x88F0;
constexpr GLenum COLOR_ATTACHMENT0 = 0x8CE0;
constexpr GLenum DEPTH_STENCIL_ATTACHMENT = 0x821A;
constexpr GLenum FRAMEBUFFER_COMPLETE = 0x8CD5;

using GenNames = void(APIENTRY*)(GLsizei, GLuint*);
using BindName = void(APIENTRY*)(GLenum, GLuint);
using RenderbufferStorage = void(APIENTRY*)(GLenum, GLenum, GLsizei, GLsizei);
using FramebufferRenderbuffer = void(APIENTRY*)(GLenum, GLenum, GLenum, GLuint);
using CheckFramebufferStatus = GLenum(APIENTRY*)(GLenum);
using DeleteNames = void(APIENTRY*)(GLsizei, const GLuint*);

struct Functions {
  GenNames genFramebuffers = nullptr;
  BindName bindFramebuffer = nullptr;
  GenNames genRenderbuffers = nullptr;
  BindName bindRenderbuffer = nullptr;
  RenderbufferStorage renderbufferStorage = nullptr;
  FramebufferRenderbuffer framebufferRenderbuffer = nullptr;
  CheckFramebufferStatus checkFramebufferStatus = nullptr;
  DeleteNames deleteFramebuffers = nullptr;
  DeleteNames deleteRenderbuffers = nullptr;

  // Looks every function up in the current context; false when one is missing.
  bool load() {
    genFramebuffers = get<GenNames>("glGenFramebuffers");
    bindFramebuffer = get<BindName>("glBindFramebuffer");
    genRenderbuffers = get<GenNames>("glGenRenderbuffers");
    bindRenderbuffer = get<BindName>("glBindRenderbuffer");
    renderbufferStorage = get<RenderbufferStorage>("glRenderbufferStorage");
    framebufferRenderbuffer = get<FramebufferRenderbuffer>("glFramebufferRenderbuffer");
    checkFramebufferStatus = get<CheckFramebufferStatus>("glCheckFramebufferStatus");
    deleteFramebuffers = get<DeleteNames>("glDeleteFramebuffers");
    deleteRenderbuffers = get<DeleteNames>("glDeleteRenderbuffers");
    return genFramebuffers && bindFramebuffer && genRenderbuffers && bindRenderbuffer &&
           renderbufferStorage && framebufferRenderbuffer && checkFramebufferStatus &&
           deleteFramebuffers && deleteRenderbuffers;
  }

  template <typename F>
  static F get(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(wglGetProcAddress(name)));
  }
};

// What OffscreenGl's context_ points at here.
struct Native {
  HWND window = nullptr;
  HDC dc = nullptr;
  HGLRC context = nullptr;
  Functions gl;
  GLuint framebuffer = 0;
  GLuint renderbuffers[2] = {0, 0};  // colour, depth and stencil
};

constexpr char WINDOW_CLASS[] = "TarnavelOffscreenGl";

bool registerClass() {
  WNDCLASSA windowClass{};
  windowClass.style = CS_OWNDC;
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = WINDOW_CLASS;
  return RegisterClassA(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// Deletes the framebuffer with its context current, then puts back the context that was
// current before, unless it was this one.
void release(Native* native) {
  if (native->context != nullptr) {
    const HGLRC before = wglGetCurrentContext();
    const HDC beforeDc = wglGetCurrentDC();
    if (before != native->context) wglMakeCurrent(native->dc, native->context);
    if (native->framebuffer != 0) native->gl.deleteFramebuffers(1, &native->framebuffer);
    if (native->renderbuffers[0] != 0) native->gl.deleteRenderbuffers(2, native->renderbuffers);
    if (before != native->context && before != nullptr) {
      wglMakeCurrent(beforeDc, before);
    } else {
      wglMakeCurrent(nullptr, nullptr);
    }
    wglDeleteContext(native->context);
  }
  if (native->dc != nullptr) ReleaseDC(native->window, native->dc);
  if (native->window != nullptr) DestroyWindow(native->window);
  delete native;
}

// The window, its pixel format, the context (made current) and the framebuffer; null when a
// step fails, with what was made released.
Native* create(int width, int height) {
  if (!registerClass()) return nullptr;
  auto* native = new Native;
  native->window = CreateWindowExA(0, WINDOW_CLASS, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
  if (native->window != nullptr) native->dc = GetDC(native->window);
  if (native->dc == nullptr) {
    release(native);
    return nullptr;
  }
  PIXELFORMATDESCRIPTOR format{};
  format.nSize = sizeof format;
  format.nVersion = 1;
  format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  format.iPixelType = PFD_TYPE_RGBA;
  format.cColorBits = 32;
  format.cDepthBits = 24;
  format.cStencilBits = 8;
  format.iLayerType = PFD_MAIN_PLANE;
  const int chosen = ChoosePixelFormat(native->dc, &format);
  if (chosen == 0 || !SetPixelFormat(native->dc, chosen, &format)) {
    release(native);
    return nullptr;
  }
  native->context = wglCreateContext(native->dc);
  if (native->context == nullptr || !wglMakeCurrent(native->dc, native->context) ||
      !native->gl.load()) {
    release(native);
    return nullptr;
  }
  Functions& gl = native->gl;
  gl.genFramebuffers(1, &native->framebuffer);
  gl.bindFramebuffer(FRAMEBUFFER, native->framebuffer);
  gl.genRenderbuffers(2, native->renderbuffers);
  gl.bindRenderbuffer(RENDERBUFFER, native->renderbuffers[0]);
  gl.renderbufferStorage(RENDERBUFFER, RGBA8, width, height);
  gl.framebufferRenderbuffer(FRAMEBUFFER, COLOR_ATTACHMENT0, RENDERBUFFER,
                             native->renderbuffers[0]);
  gl.bindRenderbuffer(RENDERBUFFER, native->renderbuffers[1]);
  gl.renderbufferStorage(RENDERBUFFER, DEPTH24_STENCIL8, width, height);
  gl.framebufferRenderbuffer(FRAMEBUFFER, DEPTH_STENCIL_ATTACHMENT, RENDERBUFFER,
                             native->renderbuffers[1]);
  gl.bindRenderbuffer(RENDERBUFFER, 0);
  if (gl.checkFramebufferStatus(FRAMEBUFFER) != FRAMEBUFFER_COMPLETE) {
    release(native);
    return nullptr;
  }
  // A fresh buffer starts black and transparent, as OSMesa's zeroed memory does.
  glViewport(0, 0, width, height);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  return native;
}

Native* nativeOf(void* context) { return static_cast<Native*>(context); }

}  // namespace

OffscreenGl::OffscreenGl(int width, int height)
    : width_(width > 0 ? width : 1), height_(height > 0 ? height : 1) {
  context_ = create(width_, height_);
  current_ = context_ != nullptr;
}

OffscreenGl::~OffscreenGl() {
  if (context_ != nullptr) release(nativeOf(context_));
}

bool OffscreenGl::makeCurrent() {
  if (context_ == nullptr) return false;
  Native* native = nativeOf(context_);
  current_ = wglMakeCurrent(native->dc, native->context) != FALSE;
  if (current_) native->gl.bindFramebuffer(FRAMEBUFFER, native->framebuffer);
  return current_;
}

bool OffscreenGl::isCurrentContext() const {
  return context_ != nullptr && wglGetCurrentContext() == nativeOf(context_)->context;
}

}  // namespace platform::headless
