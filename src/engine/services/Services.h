// Everything the game expects of a mobile services library, in one object the Application owns:
// ads, the game service, native alerts, the store review and links. Update delivers every
// pending event and callback and must run once per frame on the main thread; Draw paints any
// overlay the implementation shows (the desktop stand-ins) over the frame.
#pragma once

namespace engine {

class Ads;
class Application;
class GameService;
class Links;
class NativeAlert;
class Painter;
class StoreReview;

class Services {
 public:
  virtual ~Services() = default;

  // Starts the library (what a phone SDK does at launch). Services work before it too.
  virtual void Initialise() = 0;
  virtual bool IsInitialised() const = 0;

  virtual Ads& ads() = 0;
  virtual GameService& gameService() = 0;
  virtual NativeAlert& nativeAlert() = 0;
  virtual StoreReview& storeReview() = 0;
  virtual Links& links() = 0;

  // Once per frame: pointer and back key for open overlays, countdowns, pending events.
  virtual void Update(Application& app) = 0;
  // Overlays in screen pixels; nothing when none is open.
  virtual void Draw(Painter& painter) = 0;
  // An overlay holds the pointer and the back key: the game should ignore both. Also true in
  // the frame in which this frame's input closed an overlay, so that press does not reach the
  // game as well.
  virtual bool IsOverlayOpen() const = 0;
  // The game is about to quit (the services may want to flush).
  virtual void Quit() = 0;
};

}  // namespace engine
