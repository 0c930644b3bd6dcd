#include "app/ScriptRunner.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <istream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <variant>
#include <vector>

#include "app/Bot.h"
#include "app/GameSession.h"
#include "app/SavedValueText.h"
#include "app/ScreenText.h"
#include "app/StateDump.h"
#include "core/SavedKeys.h"
#include "data/DataError.h"
#include "engine/SaveLock.h"
#include "engine/SaveStore.h"
#include "engine/render/Renderer.h"
#include "engine/render/VideoBackend.h"
#include "engine/services/ScriptedServices.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "scene/GameScene.h"

namespace game {
namespace {

// What one script may ask of a run. A step of game time (wait, frames, drag) is at most the
// simulator's three hours of play, so no line can hang the runner; a line is at most 8 KiB
// (a saved map of every catalogue index fits many times over) and a script at most 16 MiB, so
// reading never holds more than that whatever the input.
constexpr double kMaxStepSeconds = 3 * 3600;
// The UTF-8 byte-order mark some editors put at the start of a text file.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr size_t kMaxLineBytes = 8 * 1024;
constexpr size_t kMaxScriptBytes = 16 * 1024 * 1024;
// `clock` keeps the device's wall clock within these years (seconds since 1970, UTC), well
// inside what the clock's nanosecond count can hold.
constexpr double kEarliestClockSeconds = -2208988800.0;  // 1900-01-01
constexpr double kLatestClockSeconds = 7258118400.0;     // 2200-01-01

struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class LineRead { Line, End, TooLong };

// Reads one line without its '\n', never more than kMaxLineBytes of it.
LineRead ReadLine(std::istream& in, std::string& line) {
  line.clear();
  std::streambuf* buffer = in.rdbuf();
  for (int c = buffer->sbumpc(); c != std::char_traits<char>::eof(); c = buffer->sbumpc()) {
    if (c == '\n') return LineRead::Line;
    if (line.size() == kMaxLineBytes) return LineRead::TooLong;
    line.push_back(static_cast<char>(c));
  }
  return line.empty() ? LineRead::End : LineRead::Line;
}

// The length of the UTF-8 sequence that starts at `text[i]`, or 0 when it is not one.
size_t Utf8Length(const std::string& text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  size_t length = 0;
  unsigned minimum = 0;
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    minimum = 0x10000;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  unsigned code = lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  return code < minimum || code > 0x10FFFF || surrogate ? 0 : length;
}

// A script is UTF-8 text: tabs and a trailing carriage return are the only control bytes.
void CheckText(const std::string& line) {
  for (size_t i = 0; i < line.size();) {
    const auto c = static_cast<unsigned char>(line[i]);
    const size_t length = Utf8Length(line, i);
    const bool control = (c < 0x20 && c != '\t' && c != '\r') || c == 0x7F;
    if (length == 0 || control) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", c);
      throw ScriptError(std::string("byte ") + hex + " at column " + std::to_string(i + 1) +
                        " is not text (a script is UTF-8 text)");
    }
    i += length;
  }
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// A decimal number ("12", "-0.5", "+3", "1e3"); hexadecimal ("0x10"), "inf" and "nan" are
// refused, since a script that writes them means something else. strtod would take those too,
// so only decimal characters reach it (the browser's C++ library has no from_chars for doubles).
double Number(const std::string& word, const std::string& what) {
  const bool decimal =
      !word.empty() && word.find_first_not_of("0123456789+-.eE") == std::string::npos;
  char* used = nullptr;
  errno = 0;
  const double v = decimal ? std::strtod(word.c_str(), &used) : 0;
  const bool whole = decimal && used == word.c_str() + word.size();
  if (whole && errno == ERANGE) {
    // Beyond a double (1e400) or below its smallest step (1e-400): refused, not rounded.
    throw ScriptError(what + " " + word + " is out of range");
  }
  if (!whole || !std::isfinite(v)) {
    throw ScriptError(what + " must be a number in decimal digits, got \"" + word + "\"");
  }
  return v;
}

// A number of seconds of game time for `what`: from 0 to kMaxStepSeconds.
double StepSeconds(const std::string& word, const std::string& what) {
  const double s = Number(word, what);
  if (s < 0) throw ScriptError(what + " must not be negative");
  if (s > kMaxStepSeconds) {
    throw ScriptError(what + " " + word + " is longer than a run can play (at most " +
                      std::to_string(static_cast<long>(kMaxStepSeconds)) + " s, 3 hours)");
  }
  return s;
}

// A coordinate of the 640 x 1136 reference screen. A point off that screen is refused, not
// moved to its edge: no finger can touch there, so such a line is a mistake in the script.
float Coordinate(const std::string& word, const std::string& what, float limit,
                 const char* command) {
  const double v = Number(word, what);
  if (v < 0 || v > limit) {
    throw ScriptError(std::string(command) + " position must lie on the 640 x 1136 screen (" +
                      what + " " + word + ")");
  }
  return static_cast<float>(v);
}

// Whether `a` and `b` name one file: the same inode when both exist (through a link or
// another spelling of the path), else the same path once made absolute and normal.
bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat first {
  }, second{};
  if (stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0) {
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  }
  std::error_code ec1, ec2;
  const std::filesystem::path x = std::filesystem::weakly_canonical(a, ec1);
  const std::filesystem::path y = std::filesystem::weakly_canonical(b, ec2);
  return !ec1 && !ec2 && x == y;
}

void ExpectArgs(const std::vector<std::string>& w, size_t min, size_t max, const char* usage) {
  if (w.size() - 1 < min || w.size() - 1 > max) throw ScriptError(std::string("usage: ") + usage);
}

}  // namespace

ScriptRunner::ScriptRunner(const SessionOptions& options, std::ostream& out, std::ostream& err)
    : ScriptRunner(std::make_unique<GameSession>(options), out, err) {}

ScriptRunner::ScriptRunner(std::unique_ptr<GameSession> session, std::ostream& out,
                           std::ostream& err)
    : owned_(std::move(session)), session_(owned_.get()), out_(out), err_(err) {}

ScriptRunner::ScriptRunner(GameSession& session, std::ostream& out, std::ostream& err)
    : session_(&session), out_(out), err_(err) {}

ScriptRunner::~ScriptRunner() = default;

int ScriptRunner::Run(std::istream& script) {
  std::string line;
  size_t bytes = 0;
  for (int number = 1;; ++number) {
    try {
      const LineRead read = ReadLine(script, line);
      if (read == LineRead::End) break;
      if (read == LineRead::TooLong) {
        throw ScriptError("line longer than " + std::to_string(kMaxLineBytes) + " bytes");
      }
      bytes += line.size() + 1;
      if (bytes > kMaxScriptBytes) {
        throw ScriptError("script longer than " + std::to_string(kMaxScriptBytes >> 20) + " MiB");
      }
      // An editor's byte-order mark before the first command is no part of it.
      if (number == 1 && line.starts_with(kByteOrderMark)) line.erase(0, kByteOrderMark.size());
      CheckText(line);
      if (!Execute(line)) break;
      // Each command's output is out before the next begins, so a run killed from outside
      // keeps everything it printed, and output that cannot be written ends the run here.
      FlushOutput();
    } catch (const ScriptError& e) {
      out_.flush();
      err_ << "error: line " << number << ": " << e.what() << "\n";
      return 1;
    }
    if (session_->app().IsQuitRequested()) break;
  }
  return 0;
}

bool ScriptRunner::RunLine(const std::string& line, std::string& error) {
  try {
    if (line.size() > kMaxLineBytes) {
      throw ScriptError("line longer than " + std::to_string(kMaxLineBytes) + " bytes");
    }
    CheckText(line);
    Execute(line);
  } catch (const ScriptError& e) {
    error = e.what();
    out_.flush();
    return false;
  }
  out_.flush();
  return true;
}

void ScriptRunner::FlushOutput() {
  out_.flush();
  if (!out_) throw ScriptError("cannot write the output");
}

bool ScriptRunner::CanStep() const {
  return session_->app().virtualClock() != nullptr;
}

bool ScriptRunner::Execute(const std::string& line) {
  const size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string::npos || line[first] == '#') return true;
  const std::vector<std::string> w = Words(line);
  // Whitespace the blank-line test does not know (a vertical tab, a form feed) leaves no word.
  if (w.empty()) return true;
  const std::string& cmd = w[0];
  engine::Application& app = session_->app();
  if ((cmd == "frames" || cmd == "wait" || cmd == "drag") && !CanStep()) {
    throw ScriptError(cmd + ": the game runs on the real clock here, so no script can step it");
  }
  if (cmd == "frames") {
    ExpectArgs(w, 1, 1, "frames N");
    const double n = Number(w[1], "N");
    if (n < 0 || n != std::floor(n)) throw ScriptError("N must be a whole number of frames");
    const double most = kMaxStepSeconds * app.TargetFrameRate();
    if (n > most) {
      throw ScriptError("N " + w[1] + " is more frames than a run can play (at most " +
                        std::to_string(static_cast<long>(most)) + ", 3 hours)");
    }
    StepFrames(static_cast<long>(n));
  } else if (cmd == "wait") {
    ExpectArgs(w, 1, 1, "wait SECONDS");
    const double s = StepSeconds(w[1], "SECONDS");
    StepFrames(static_cast<long>(std::ceil(s * app.TargetFrameRate() - 1e-6)));
  } else if (cmd == "tap") {
    if (w.size() == 1) {
      Tap(kRefWidth / 2, kRefHeight / 2);
    } else {
      ExpectArgs(w, 2, 2, "tap [X Y]");
      Tap(Coordinate(w[1], "X", kRefWidth, "tap"), Coordinate(w[2], "Y", kRefHeight, "tap"));
    }
  } else if (cmd == "drag") {
    ExpectArgs(w, 5, 5, "drag X1 Y1 X2 Y2 SECONDS");
    const double seconds = StepSeconds(w[5], "SECONDS");
    Drag({Coordinate(w[1], "X1", kRefWidth, "drag"), Coordinate(w[2], "Y1", kRefHeight, "drag")},
         {Coordinate(w[3], "X2", kRefWidth, "drag"), Coordinate(w[4], "Y2", kRefHeight, "drag")},
         seconds);
  } else if (cmd == "clock") {
    ExpectArgs(w, 1, 2, "clock +SECONDS | clock -SECONDS | clock set ISO8601");
    if (w[1] == "set") {
      ExpectArgs(w, 2, 2, "clock set ISO8601");
      try {
        app.localClock().Set(ParseIsoLocalTime(w[2]));
      } catch (const ValueTextError& e) {
        throw ScriptError(std::string("clock: ") + e.what());
      }
    } else {
      ExpectArgs(w, 1, 1, "clock +SECONDS | clock -SECONDS");
      if (w[1][0] != '+' && w[1][0] != '-')
        throw ScriptError("clock: SECONDS needs a sign, + or -");
      const double shift = Number(w[1], "SECONDS");
      const double now =
          std::chrono::duration<double>(app.localClock().Now().time_since_epoch()).count();
      if (now + shift < kEarliestClockSeconds || now + shift > kLatestClockSeconds) {
        throw ScriptError("clock: " + w[1] + " s moves the clock out of the years 1900 to 2200");
      }
      app.localClock().Shift(shift);
    }
  } else if (cmd == "key") {
    ExpectArgs(w, 1, 1, "key space|enter|escape");
    engine::Key key;
    if (w[1] == "space") {
      key = engine::Key::Space;
    } else if (w[1] == "enter") {
      key = engine::Key::Enter;
    } else if (w[1] == "escape") {
      key = engine::Key::Escape;
    } else {
      throw ScriptError("unknown key \"" + w[1] + "\" (space, enter or escape)");
    }
    app.input().KeyDown(key);
    releaseKey_ = static_cast<int>(key);
  } else if (cmd == "press") {
    ExpectArgs(w, 1, 1, "press OPERATION");
    const engine::ButtonSearch found = engine::SearchButtonByOperation(app, w[1]);
    if (!found.button) {
      // Name what can be pressed instead, so a typo or a wrong screen is plain at once.
      std::string pressable;
      for (const std::string& op : engine::PressableOperations(app)) {
        pressable += (pressable.empty() ? "" : ", ") + op;
      }
      throw ScriptError("cannot press " + w[1] + ": " + engine::ButtonLookupText(found.result) +
                        " (pressable now: " + (pressable.empty() ? "none" : pressable) + ")");
    }
    found.button->Click();
  } else if (cmd == "state") {
    ExpectArgs(w, 0, 0, "state");
    // What a printed line shows is durable by then: a kill right after it keeps every save.
    app.saveStore().Flush();
    out_ << DumpState(app).dump() << "\n";
  } else if (cmd == "screen") {
    ExpectArgs(w, 0, 2, "screen [WxH [X,Y,W,H]]");
    if (w.size() == 1) {
      out_ << DumpScreen(app).dump() << "\n";
    } else {
      engine::Screen screen = app.screen();
      const ScreenFault fault = ReadScreen(w[1], w.size() > 2 ? w[2] : "", screen);
      if (fault.part == ScreenFault::Part::Size) throw ScriptError("screen: " + fault.message);
      if (fault.part != ScreenFault::Part::None) {
        throw ScriptError("screen: safe area " + fault.message);
      }
      app.ChangeScreen(screen);
    }
  } else if (cmd == "screenshot") {
    ExpectArgs(w, 1, 1, "screenshot FILE");
    Screenshot(w[1]);
  } else if (cmd == "store") {
    ExpectArgs(w, 0, 0, "store");
    app.saveStore().Flush();
    out_ << StoreToJson(app.saveStore()).dump() << "\n";
  } else if (cmd == "save") {
    SaveValue(line);
  } else if (cmd == "restart-app") {
    ExpectArgs(w, 0, 0, "restart-app");
    if (!owned_) throw ScriptError("restart-app: this runner does not own the game it drives");
    RestartApp();
  } else if (cmd == "kill") {
    ExpectArgs(w, 0, 0, "kill");
    if (!owned_) throw ScriptError("kill: this runner does not own the game it drives");
    Kill();
  } else if (cmd == "ads" || cmd == "signin" || cmd == "alert" || cmd == "review") {
    auto* scripted = dynamic_cast<engine::ScriptedServices*>(&app.services());
    if (!scripted) throw ScriptError(cmd + ": the services are not the scripted ones");
    std::vector<std::string> words = w;
    if (cmd == "alert") {
      ExpectArgs(w, 1, 1, "alert yes|no");
      words = {"alert", "answer", w[1]};
    }
    std::string error;
    if (!scripted->Command(words, error)) throw ScriptError(error);
  } else if (cmd == "audio") {
    ExpectArgs(w, 0, 0, "audio");
    out_ << DumpAudio(app).dump() << "\n";
  } else if (cmd == "bot") {
    ExpectArgs(w, 1, 1, "bot perfect|casual|off");
    if (w[1] == "off") {
      bot_.reset();
    } else {
      bot_ = MakeBot(w[1], session_->options().seed.value_or(1));
      if (!bot_) throw ScriptError("unknown bot \"" + w[1] + "\" (perfect, casual or off)");
    }
  } else if (cmd == "quit") {
    ExpectArgs(w, 0, 0, "quit");
    return false;
  } else {
    throw ScriptError("unknown command \"" + cmd + "\"");
  }
  return true;
}

void ScriptRunner::StepFrames(long count) {
  engine::Application& app = session_->app();
  for (long i = 0; i < count && !app.IsQuitRequested(); ++i) {
    BeforeFrame();
    app.StepFrame();
    AfterFrame();
  }
}

void ScriptRunner::BeforeFrame() {
  if (bot_) bot_->BeforeFrame(session_->app());
}

void ScriptRunner::AfterFrame() {
  engine::Input& input = session_->app().input();
  if (releasePointer_) {
    input.PointerUp(input.PointerPosition());
    releasePointer_ = false;
  }
  if (releaseKey_ >= 0) {
    input.KeyUp(static_cast<engine::Key>(releaseKey_));
    releaseKey_ = -1;
  }
}

engine::Vec2 ScriptRunner::ToScreen(engine::Vec2 ref, const char* command) const {
  if (ref.x < 0 || ref.x > kRefWidth || ref.y < 0 || ref.y > kRefHeight) {
    throw ScriptError(std::string(command) + " position must lie on the 640 x 1136 screen");
  }
  const engine::Screen& screen = session_->app().screen();
  return {ref.x / kRefWidth * screen.width, ref.y / kRefHeight * screen.height};
}

void ScriptRunner::Tap(float refX, float refY) {
  session_->app().input().PointerDown(ToScreen({refX, refY}, "tap"));
  releasePointer_ = true;
}

// Down at `from` in the first frame, one step of the straight line in each frame after it, the
// last at `to`, and up in the frame after that.
void ScriptRunner::Drag(engine::Vec2 from, engine::Vec2 to, double seconds) {
  const engine::Vec2 start = ToScreen(from, "drag");
  const engine::Vec2 end = ToScreen(to, "drag");
  engine::Input& input = session_->app().input();
  const long steps =
      static_cast<long>(std::ceil(seconds * session_->app().TargetFrameRate() - 1e-6));
  input.PointerDown(start);
  StepFrames(1);
  for (long i = 1; i <= steps; ++i) {
    input.PointerMove(start + (end - start) * (static_cast<float>(i) / steps));
    StepFrames(1);
  }
  input.PointerUp(end);
  StepFrames(1);
}

void ScriptRunner::Screenshot(const std::string& path) {
  const std::string& save = session_->options().savePath;
  if (!save.empty()) {
    // The save, the files SQLite keeps beside it, its lock and the leaderboard beside it.
    for (const std::string& file : {save, save + "-journal", save + "-wal", save + "-shm",
                                    engine::SaveLock::LockPath(save), save + ".scores.json"}) {
      if (IsSameFile(path, file)) {
        throw ScriptError("screenshot: " + path + " is " +
                          (file == save ? "the save file" : "a file of the save, " + file) +
                          "; a picture would overwrite it");
      }
    }
  }
  if (!renderer_) {
    std::string error;
    auto backend = engine::CreateVideoBackend(engine::VideoBackendKind::Offscreen,
                                              session_->app().screen(), error);
    if (!backend) throw ScriptError("screenshot: " + error);
    renderer_ = std::make_unique<engine::Renderer>(session_->app(), std::move(backend));
    AddGameOverlays(*renderer_, session_->app());
  }
  if (!renderer_->SaveScreenshot(path)) throw ScriptError("screenshot: cannot write " + path);
}

// `save KEY VALUE`: the value is the rest of the line, so a map's JSON may hold spaces.
void ScriptRunner::SaveValue(const std::string& line) {
  static const std::regex kSave(R"(\s*save\s+(\S+)\s+(.*\S)\s*)");
  std::smatch m;
  if (!std::regex_match(line, m, kSave)) throw ScriptError("usage: save KEY VALUE");
  const SavedKey* key = FindSavedKey(m[1].str());
  if (!key) throw ScriptError("save: the game saves nothing under \"" + m[1].str() + "\"");
  try {
    session_->app().saveStore().Save(std::string(key->key), ParseSavedValue(*key, m[2].str()));
  } catch (const ValueTextError& e) {
    throw ScriptError(std::string("save: ") + e.what());
  }
}

// Closes the app as the player would and opens it again on the same save file: the old
// application (and with it the save store) is gone before the new one starts, and class-level
// state starts fresh with it. The device's clock runs on from where it was (moved or not).
void ScriptRunner::RestartApp() {
  SessionOptions options = session_->options();
  options.localTime = session_->app().localClock().Now();
  renderer_.reset();
  owned_.reset();
  session_ = nullptr;
  releasePointer_ = false;
  releaseKey_ = -1;
  try {
    owned_ = std::make_unique<GameSession>(options);
    session_ = owned_.get();
  } catch (const DataError& e) {
    throw ScriptError(std::string("restart-app: ") + e.what());
  }
}

// Ends the process as a crash would: no destructors, no save-store close. Only what was already
// printed is flushed, so the output up to here is kept.
void ScriptRunner::Kill() {
  out_.flush();
  err_.flush();
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::raise(SIGKILL);
  std::_Exit(137);
}

}  // namespace game
