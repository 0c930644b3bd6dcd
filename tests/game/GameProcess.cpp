#include "GameProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <vector>

extern char** environ;

namespace game::testing {

namespace fs = std::filesystem;
using Json = nlohmann::json;

GameProcess::GameProcess(const GameProcessOptions& options) : errors_(options.errors) {
  // A write to a copy that has just died must fail, not end the test.
  signal(SIGPIPE, SIG_IGN);
  int input[2], output[2];
  if (pipe2(input, O_CLOEXEC) != 0) return;
  if (pipe2(output, O_CLOEXEC) != 0) {
    close(input[0]);
    close(input[1]);
    return;
  }
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_adddup2(&files, input[0], 0);
  posix_spawn_file_actions_adddup2(&files, output[1], 1);
  posix_spawn_file_actions_addopen(&files, 2, errors_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> args = {BLOCKHOP_EXE,
                                   "--script",
                                   "-",
                                   "--save",
                                   options.save.string(),
                                   "--seed",
                                   std::to_string(options.seed)};
  if (!options.window) args.insert(args.begin() + 1, "--headless");
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const bool driver =
        entry.starts_with("SDL_VIDEODRIVER=") || entry.starts_with("SDL_AUDIODRIVER=");
    if (!options.window || !driver) environment.push_back(entry);
  }
  if (options.window) {
    environment.emplace_back("SDL_VIDEODRIVER=dummy");
    environment.emplace_back("SDL_AUDIODRIVER=dummy");
  }
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  if (!options.data.empty()) {
    args.push_back("--data");
    args.push_back(options.data.string());
  }
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, BLOCKHOP_EXE, &files, nullptr, argv.data(), envp.data()) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&files);
  close(input[0]);
  close(output[1]);
  in_ = input[1];
  out_ = output[0];
}

GameProcess::~GameProcess() {
  if (pid_ > 0) Kill();
  if (in_ >= 0) close(in_);
  if (out_ >= 0) close(out_);
}

void GameProcess::Send(const std::string& lines) {
  for (size_t done = 0; in_ >= 0 && done < lines.size();) {
    const ssize_t n = write(in_, lines.data() + done, lines.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

std::optional<std::string> GameProcess::ReadLine(std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (const size_t at = pending_.find('\n'); at != std::string::npos) {
      std::string line = pending_.substr(0, at);
      pending_.erase(0, at + 1);
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    pollfd ready{out_, POLLIN, 0};
    const int wait = static_cast<int>(std::max<int64_t>(left.count(), 0));
    if (out_ < 0 || poll(&ready, 1, wait) <= 0) return std::nullopt;
    char buffer[4096];
    const ssize_t n = read(out_, buffer, sizeof buffer);
    if (n <= 0) return std::nullopt;
    pending_.append(buffer, static_cast<size_t>(n));
  }
}

std::optional<Json> GameProcess::Ask(const std::string& command) {
  Send(command + "\n");
  const std::optional<std::string> line = ReadLine();
  if (!line) return std::nullopt;
  Json json = Json::parse(*line, nullptr, false);
  if (json.is_discarded()) return std::nullopt;
  return json;
}

int GameProcess::Quit() {
  Send("quit\n");
  close(in_);
  in_ = -1;
  return Wait();
}

int GameProcess::Kill() {
  if (pid_ > 0) kill(pid_, SIGKILL);
  return Wait();
}

std::optional<int> GameProcess::Terminate(std::chrono::milliseconds timeout) {
  if (pid_ <= 0) return std::nullopt;
  kill(pid_, SIGTERM);
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      pid_ = -1;
      return status;
    }
    if (done < 0 && errno != EINTR) return std::nullopt;
    if (std::chrono::steady_clock::now() >= end) return std::nullopt;
    usleep(10'000);
  }
}

int GameProcess::Wait() {
  int status = 0;
  if (pid_ > 0) {
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  pid_ = -1;
  return status;
}

std::string GameProcess::Errors() const {
  std::ostringstream text;
  text << std::ifstream(errors_).rdbuf();
  return text.str();
}

fs::path QuickData(const fs::path& dir) {
  const fs::path assets = fs::path(BLOCKHOP_TEST_DIR).parent_path() / "assets";
  fs::create_directories(dir / "sounds");
  // Copies, not links: the game refuses data paths that lead out of its data folder.
  fs::copy(assets / "data", dir / "data", fs::copy_options::recursive);
  fs::copy(assets / "sprites", dir / "sprites", fs::copy_options::recursive);
  fs::copy_file(assets / "sounds" / "effects.json", dir / "sounds" / "effects.json");
  Json music = Json::parse(std::ifstream(assets / "sounds" / "music.json"));
  for (auto& [name, song] : music["songs"].items()) {
    song.erase("sections");
    song.erase("form");
    song["bars"] = 1;
    Json track = song["tracks"][0];
    track.erase("parts");
    track["notes"] = {"C5/" + std::to_string(song["beatsPerBar"].get<int>())};
    song["tracks"] = Json::array({track});
  }
  std::ofstream(dir / "sounds" / "music.json") << music.dump();
  return dir;
}

}  // namespace game::testing
