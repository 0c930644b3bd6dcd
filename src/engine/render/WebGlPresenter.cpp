// The WebGL context, its one shader and texture, and the per-frame upload and draw.
#include "engine/render/WebGlPresenter.h"

#ifdef __EMSCRIPTEN__
#include <GLES2/gl2.h>
#include <GLES3/gl3.h>
#include <emscripten/html5.h>
#endif

namespace engine {

#ifdef __EMSCRIPTEN__
namespace {

// A quad over the frame's rows rows.x to rows.y showing the texture's rows rows.z to rows.w (all
// as fractions of the height, 0 at the top).
constexpr const char* kVertexShader = R"(
attribute vec2 corner;
uniform vec4 rows;
varying vec2 uv;
void main() {
  uv = vec2(corner.x, mix(rows.z, rows.w, corner.y));
  gl_Position = vec4(corner.x * 2.0 - 1.0, 1.0 - 2.0 * mix(rows.x, rows.y, corner.y), 0.0, 1.0);
})";
// The frame's bytes are blue, green, red, unused: uploaded as RGBA, swapped back here. Texture
// coordinates need more than mediump's ten bits on a frame over 1024 pixels high.
constexpr const char* kFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D frame;
varying vec2 uv;
void main() {
  gl_FragColor = vec4(texture2D(frame, uv).bgr, 1.0);
})";

GLuint Compile(GLenum kind, const char* source, std::string& error) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  char log[512] = {};
  glGetShaderInfoLog(shader, sizeof log, nullptr, log);
  error = std::string("cannot compile the frame's shader: ") + log;
  glDeleteShader(shader);
  return 0;
}

}  // namespace

std::unique_ptr<WebGlPresenter> WebGlPresenter::Open(const char* selector, std::string& error) {
  error.clear();
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  // An opaque frame drawn whole each time: nothing to blend, keep or smooth.
  attributes.alpha = EM_FALSE;
  attributes.depth = EM_FALSE;
  attributes.stencil = EM_FALSE;
  attributes.antialias = EM_FALSE;
  attributes.preserveDrawingBuffer = EM_FALSE;
  // WebGL 2 takes a rectangle out of the frame as it lies in memory; WebGL 1 takes whole rows.
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(selector, &attributes);
  const bool rectangles = context > 0;
  if (!rectangles) {
    attributes.majorVersion = 1;
    context = emscripten_webgl_create_context(selector, &attributes);
  }
  if (context <= 0) {
    error = "the page has no WebGL";
    return nullptr;
  }
  std::unique_ptr<WebGlPresenter> presenter(new WebGlPresenter());
  presenter->context_ = context;
  presenter->wholeRows_ = !rectangles;
  if (emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
    error = "cannot use the page's WebGL context";
    return nullptr;
  }
  if (!presenter->Build(error)) return nullptr;
  return presenter;
}

bool WebGlPresenter::Build(std::string& error) {
  const GLuint vertex = Compile(GL_VERTEX_SHADER, kVertexShader, error);
  if (!vertex) return false;
  const GLuint fragment = Compile(GL_FRAGMENT_SHADER, kFragmentShader, error);
  if (!fragment) {
    glDeleteShader(vertex);
    return false;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, vertex);
  glAttachShader(program_, fragment);
  glBindAttribLocation(program_, 0, "corner");
  glLinkProgram(program_);
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint linked = GL_FALSE;
  glGetProgramiv(program_, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    error = "cannot link the frame's shader";
    return false;
  }
  glUseProgram(program_);
  glUniform1i(glGetUniformLocation(program_, "frame"), 0);
  rowsUniform_ = glGetUniformLocation(program_, "rows");

  static constexpr GLfloat kCorners[] = {0, 0, 0, 1, 1, 0, 1, 1};
  glGenBuffers(1, &quad_);
  glBindBuffer(GL_ARRAY_BUFFER, quad_);
  glBufferData(GL_ARRAY_BUFFER, sizeof kCorners, kCorners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);

  // Pixel for pixel: the quad covers the canvas, whose drawing buffer is the frame's size.
  glGenTextures(1, &texture_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  return true;
}

WebGlPresenter::~WebGlPresenter() {
  if (context_ > 0) emscripten_webgl_destroy_context(context_);
}

void WebGlPresenter::Upload(const SDL_Surface& frame, const TextureRows::Span& span) {
  const Uint8* pixels =
      static_cast<const Uint8*>(frame.pixels) + span.frameY * frame.pitch + span.x * 4;
  // WebGL 2 reads the rectangle's rows at the frame's pitch (GL_UNPACK_ROW_LENGTH); for WebGL 1,
  // whole rows that follow each other in memory go up in one call.
  if (!wholeRows_ || frame.pitch == frame.w * 4) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, span.x, span.textureY, span.w, span.h, GL_RGBA,
                    GL_UNSIGNED_BYTE, pixels);
    return;
  }
  for (int row = 0; row < span.h; ++row) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, span.x, span.textureY + row, span.w, 1, GL_RGBA,
                    GL_UNSIGNED_BYTE, pixels + row * frame.pitch);
  }
}

void WebGlPresenter::Draw(const TextureRows::Span& span) {
  const float height = static_cast<float>(rows_.Height());
  glUniform4f(rowsUniform_, static_cast<float>(span.frameY) / height,
              static_cast<float>(span.frameY + span.h) / height,
              static_cast<float>(span.textureY) / height,
              static_cast<float>(span.textureY + span.h) / height);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void WebGlPresenter::Present(const SDL_Surface& frame, int scrolledRows,
                             const std::vector<SDL_Rect>& changed) {
  if ((scrolledRows == 0 && changed.empty()) || !frame.pixels) return;
  if (emscripten_is_webgl_context_lost(context_)) return;
  if (frame.w != width_ || frame.h != rows_.Height()) {
    width_ = frame.w;
    rows_.Reset(frame.w, frame.h);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, frame.w, frame.h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    if (!wholeRows_) glPixelStorei(GL_UNPACK_ROW_LENGTH, frame.pitch / 4);
    for (const TextureRows::Span& span : rows_.Shown()) Upload(frame, span);
  } else {
    rows_.Scroll(scrolledRows);
    for (const TextureRows::Span& span : rows_.Uploads(changed, wholeRows_)) Upload(frame, span);
  }
  int canvasWidth = 0;
  int canvasHeight = 0;
  emscripten_webgl_get_drawing_buffer_size(context_, &canvasWidth, &canvasHeight);
  glViewport(0, 0, canvasWidth, canvasHeight);
  for (const TextureRows::Span& span : rows_.Shown()) Draw(span);
}

#else

std::unique_ptr<WebGlPresenter> WebGlPresenter::Open(const char*, std::string& error) {
  error.clear();
  return nullptr;
}

WebGlPresenter::~WebGlPresenter() = default;

bool WebGlPresenter::Build(std::string&) {
  return false;
}

void WebGlPresenter::Upload(const SDL_Surface&, const TextureRows::Span&) {}

void WebGlPresenter::Draw(const TextureRows::Span&) {}

void WebGlPresenter::Present(const SDL_Surface&, int, const std::vector<SDL_Rect>&) {}

#endif

}  // namespace engine
