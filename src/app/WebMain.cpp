// The browser build's main: reads the page's options, opens the game on the page's canvas and
// hands the browser one frame at a time (the same frame the desktop window runs). The functions
// exported here are what the page's `window.blockhop` calls (webpage/page.js).
#include <emscripten.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "app/CommandLine.h"
#include "app/ScreenText.h"
#include "app/ScriptRunner.h"
#include "app/WindowGame.h"
#include "data/DataError.h"

namespace {

// Saves live on the IndexedDB mount the page loads before main, in the one tab of the site that
// keeps them (webpage/tab-lock.js); the assets are preloaded here.
constexpr const char* kSavePath = "/save/blockhop.db";
constexpr const char* kAssetDir = "/assets";

struct Page {
  std::unique_ptr<game::WindowGame> game;
  std::ostringstream out;
  std::ostringstream err;
  std::unique_ptr<game::ScriptRunner> runner;
  bool paused = false;
  bool hidden = false;            // the page is hidden (webpage/lifecycle.js): no frames run
  std::string reply;              // the last blockhop_run answer, alive until the next call
  std::string leaderboardPath;    // written by the services, beside the save file
  long long leaderboardTime = 0;  // its last modification seen, in ms
};

Page* page = nullptr;

// The page's side (webpage/page.js): what it asked for, and what it hears of the game.
EM_JS(int, PageAsksPaused, (), { return Module.blockhopOptions.paused ? 1 : 0; });
EM_JS(int, PageWantsAudio, (), { return Module.blockhopOptions.audio ? 1 : 0; });
EM_JS(int, PageKeepsSaves, (), { return Module.blockhopOptions.saves ? 1 : 0; });
EM_JS(int, PageIsHidden, (), { return document.hidden ? 1 : 0; });
EM_JS(void, TellPagePresented, (double frames, int startScreen),
      { Module.blockhopPresented(frames, startScreen); });
EM_JS(void, TellPageSaved, (), { Module.blockhopSaved(); });
// A link opens in a new tab, which gets no hold on the game's page.
EM_JS(void, OpenInNewTab, (const char* url),
      { window.open(UTF8ToString(url), '_blank', 'noopener'); });

// Tells the page that a frame is on the canvas, and whether it shows the start screen. A paused
// page counts its first frame as the start screen: nothing moves it there but the page itself.
void Presented() {
  const bool start = page->paused || game::WindowGame::OnStartScreen();
  TellPagePresented(static_cast<double>(page->game->FramesPresented()), start ? 1 : 0);
}

// The local leaderboard is a file the services write themselves: a change of it is kept like
// a save.
void SyncLeaderboardWhenChanged() {
  if (page->leaderboardPath.empty()) return;
  struct stat info {};
  if (stat(page->leaderboardPath.c_str(), &info) != 0) return;
  const long long time =
      static_cast<long long>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
  if (time == page->leaderboardTime) return;
  page->leaderboardTime = time;
  TellPageSaved();
}

void Frame() {
  const std::uint64_t before = page->game->FramesPresented();
  // A game that ends (the window's close) stays on its last frame: a page has nothing to
  // return to.
  if (!page->game->Step()) return;
  if (page->game->FramesPresented() != before) Presented();
  SyncLeaderboardWhenChanged();
}

}  // namespace

extern "C" {

// Runs one line of the script language on the running game and returns what it prints
// (without the last line break), or "error: REASON". A paused page shows the frame after it.
EMSCRIPTEN_KEEPALIVE const char* blockhop_run(const char* line) {
  if (!page) return "error: the game has not started";
  const std::string text = line ? line : "";
  std::istringstream words(text);
  std::string command;
  words >> command;
  page->out.str({});
  page->reply.clear();
  std::string error;
  bool ran = false;
  if (command == "screenshot") {
    error = "screenshot: not on the page (the page's own frame is the screenshot)";
  } else {
    ran = page->runner->RunLine(text, error);
  }
  if (!ran) {
    page->reply = "error: " + error;
  } else {
    page->reply = page->out.str();
    if (!page->reply.empty() && page->reply.back() == '\n') page->reply.pop_back();
  }
  if (page->paused) {
    page->game->Present();
    Presented();
  }
  SyncLeaderboardWhenChanged();
  return page->reply.c_str();
}

// The page's screen changed (a rotation, a resized window): `width` x `height` canvas pixels with
// the safe rectangle x, y, w, h in them (origin bottom left). The game takes it at once and the
// frame is drawn again at the new size, so the page can show the canvas at its new size in the
// same task. Returns "" or "error: REASON" (and the game keeps its screen).
EMSCRIPTEN_KEEPALIVE const char* blockhop_screen(int width, int height, double x, double y,
                                                 double w, double h) {
  if (!page) return "error: the game has not started";
  const engine::Screen screen{
      width,
      height,
      {static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)}};
  const game::ScreenFault fault = game::CheckScreen(screen);
  if (fault.part != game::ScreenFault::Part::None) {
    page->reply = "error: " + fault.message;
    return page->reply.c_str();
  }
  page->game->session().app().ChangeScreen(screen);
  page->game->Present();
  Presented();
  return "";
}

// The page is hidden (another tab, the phone's home screen): no frames until it shows again.
EMSCRIPTEN_KEEPALIVE void blockhop_hide() {
  if (!page || page->hidden) return;
  page->hidden = true;
  emscripten_pause_main_loop();
}

// The page shows again: the game goes on where it was, the time it was hidden counting as none.
EMSCRIPTEN_KEEPALIVE void blockhop_show() {
  if (!page || !page->hidden) return;
  page->hidden = false;
  page->game->session().app().ResumeClock();
  emscripten_resume_main_loop();
}

}  // extern "C"

int main(int argc, char** argv) {
  game::CommandLine cmd;
  int exitCode = 0;
  if (!game::ParseCommandLine(argc, argv, cmd, exitCode)) return exitCode;
  auto* state = new Page();  // lives as long as the page
  state->paused = PageAsksPaused() != 0;
  game::WindowGameOptions options;
  options.session = cmd.session;
  // A tab that does not keep the saves plays on a store in memory, as a second copy of the
  // desktop game does on a save file in use; it has no local leaderboard either.
  const bool keepsSaves = PageKeepsSaves() != 0;
  if (keepsSaves) {
    options.session.savePath = kSavePath;
    options.session.onSaveCommitted = [] { TellPageSaved(); };
  }
  options.session.dataDir = kAssetDir;
  options.session.sound = PageWantsAudio() != 0;
  options.session.openUrl = [](const std::string& url) { OpenInNewTab(url.c_str()); };
  options.deviceScreenGiven = true;
  options.fitToDesktop = false;
  options.bot = cmd.windowBot;
  options.realTime = !state->paused;
  // A paused page is driven by a script alone: it gets the services headless runs have, so its
  // frames and state lines are those of `blockhop --headless --script` on the same lines.
  options.desktopServices = !state->paused;
  if (keepsSaves) state->leaderboardPath = std::string(kSavePath) + ".scores.json";
  std::string error;
  game::WindowGame::OpenFailure failure = game::WindowGame::OpenFailure::None;
  try {
    state->game = game::WindowGame::Open(std::move(options), error, failure);
  } catch (const game::DataError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 3;
  }
  if (!state->game) {
    std::fprintf(stderr, "blockhop: %s\n", error.c_str());
    return 2;
  }
  state->runner =
      std::make_unique<game::ScriptRunner>(state->game->session(), state->out, state->err);
  state->game->AttachScript(state->runner.get());
  page = state;
  if (state->paused) {
    // Nothing moves by itself: the first frame is shown as it stands, and each blockhop.run
    // shows the next.
    state->game->Present();
    Presented();
  }
  // The browser calls Frame at its display's rate; main returns and the game lives on.
  emscripten_set_main_loop(Frame, 0, false);
  if (PageIsHidden() != 0) blockhop_hide();
  return 0;
}
