// The game in a window, one frame at a time: the desktop's loop and the browser's main-loop
// callback both open a WindowGame and call Step once per frame, so both run the same frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/GameSession.h"

namespace engine {
class Renderer;
}

namespace game {

class Bot;
class ScriptRunner;

struct WindowGameOptions {
  SessionOptions session;
  // The window takes the aspect (and safe area) of session.screen; else the reference screen.
  bool deviceScreenGiven = false;
  // The window is shrunk to fit the desktop; off, it is exactly session.screen (the page,
  // which scales the canvas itself).
  bool fitToDesktop = true;
  // "perfect" or "casual": a bot plays and starts every next game itself.
  std::string bot;
  // Off: the game runs on a virtual clock that only a script steps (the page's paused mode),
  // and Step only keeps the window's events drained.
  bool realTime = true;
  // With realTime off, Step itself advances the virtual clock by one frame and runs the whole
  // frame (events, bot, game, drawing, sound): a caller looping without a pause plays as fast
  // as the machine allows, each frame doing a full 1/60 s step (for measuring frame costs).
  bool stepsItself = false;
  // The services' visible stand-ins (sample ads, dialogs); off, the scripted ones of headless
  // runs, so a script sees and drives the same services as with --headless.
  bool desktopServices = true;
};

class WindowGame {
 public:
  enum class OpenFailure { None, NoWindow, UnknownBot };

  // Opens the window and starts the game. Null when it cannot, with what failed in `failure`
  // and the message in `error`. Throws DataError for broken designer data.
  static std::unique_ptr<WindowGame> Open(WindowGameOptions options, std::string& error,
                                          OpenFailure& failure);
  ~WindowGame();

  // One frame: the window's events, the bot, the game, drawing and sound. False once the window
  // is closed or the game has quit.
  bool Step();
  // Draws and shows the current frame without advancing the game.
  void Present();
  // Runs `script`'s part of each frame too (its bot, the release of its taps).
  void AttachScript(ScriptRunner* script) { script_ = script; }

  GameSession& session() { return *session_; }
  // Frames shown so far.
  std::uint64_t FramesPresented() const { return framesPresented_; }
  // Whether the game is on its start screen (after the title, START shown).
  static bool OnStartScreen();

 private:
  class ClipPreparer;

  WindowGame() = default;
  void BotPressesOn();

  WindowGameOptions options_;
  std::unique_ptr<GameSession> session_;
  std::unique_ptr<engine::Renderer> renderer_;  // draws session_'s app: goes before it
  std::unique_ptr<ClipPreparer> clips_;
  std::unique_ptr<Bot> bot_;
  ScriptRunner* script_ = nullptr;
  double botIdle_ = 0;
  std::uint64_t framesPresented_ = 0;
};

}  // namespace game
