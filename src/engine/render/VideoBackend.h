// Where frames go: a window on the desktop, an offscreen surface (screenshots in headless runs
// and tests, no display needed) or nowhere (the bot simulator). A frame is Begin, drawing
// through painter(), End.
#pragma once

#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/Screen.h"
#include "engine/render/Painter.h"

namespace engine {

class Input;

enum class VideoBackendKind { None, Offscreen, Window };

class VideoBackend {
 public:
  virtual ~VideoBackend() = default;

  virtual VideoBackendKind Kind() const = 0;
  // Clears the frame to `clear` (drawn opaque).
  virtual void Begin(Color clear) = 0;
  // Shows the frame (the window presents it; the others keep it for SavePNG).
  virtual void End() = 0;
  virtual Painter& painter() = 0;
  // Size of the frame in pixels.
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Changes the frame size (the window asks the desktop for it).
  virtual void Resize(int width, int height) = 0;
  // Forgets the frame kept for drawing only what changed: the next frame is drawn whole.
  virtual void DrawWholeNextFrame() {}
  // Writes what has been drawn since Begin as a PNG file; false (and a "RENDER: ..." line on
  // standard error) when it cannot.
  virtual bool SavePNG(const std::string& path) = 0;
  // Feeds pending window events into `input`, and a size the window's user gave it into `screen`
  // (a size set through Resize is not news); false once the window has been closed. Backends
  // without a window have nothing to report.
  virtual bool PollEvents(Input& input, Screen& screen) = 0;
};

// A backend of `kind` sized as `screen`; the window kind opens a resizable window titled
// "Blockhop". Null with `error` set when it cannot be made (a window without a display).
std::unique_ptr<VideoBackend> CreateVideoBackend(VideoBackendKind kind, const Screen& screen,
                                                 std::string& error);

}  // namespace engine
