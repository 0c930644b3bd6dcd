// The window's script lines as they arrive: whole lines only, a last line without its break, a
// line cut across two writes joined, and nothing waited for.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/ScriptFeed.h"

namespace game::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> AllLines(ScriptFeed& feed) {
  std::vector<std::string> lines;
  while (std::optional<std::string> line = feed.NextLine()) lines.push_back(*line);
  return lines;
}

TEST(ScriptFeedTest, AFileGivesEveryLineTheLastOneAlsoWithoutItsBreak) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"state\nkey escape\n", {"state", "key escape"}},
      {"state\n\n# note\nquit", {"state", "", "# note", "quit"}},
      {"", {}},
  };
  const fs::path path = fs::temp_directory_path() / ("feed-" + std::to_string(getpid()) + ".txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::ofstream(path) << c.text;
    ScriptFeed feed;
    std::string error;
    ASSERT_TRUE(feed.Open(path.string(), error)) << error;
    EXPECT_EQ(AllLines(feed), c.lines);
  }
  fs::remove(path);
  ScriptFeed missing;
  std::string error;
  EXPECT_FALSE(missing.Open(path.string(), error));
  EXPECT_NE(error.find(path.string()), std::string::npos) << error;
}

TEST(ScriptFeedTest, AHalfWrittenLineWaitsForItsEndWithoutBlocking) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  // Standard input is what a window's "-" reads: the pipe's reading end stands in for it.
  const int savedInput = dup(STDIN_FILENO);
  ASSERT_GE(dup2(pipeEnds[0], STDIN_FILENO), 0);
  {
    ScriptFeed feed;
    std::string error;
    ASSERT_TRUE(feed.Open("-", error)) << error;
    EXPECT_EQ(feed.NextLine(), std::nullopt) << "nothing written yet";
    ASSERT_EQ(write(pipeEnds[1], "key esc", 7), 7);
    EXPECT_EQ(feed.NextLine(), std::nullopt) << "half a line";
    ASSERT_EQ(write(pipeEnds[1], "ape\nsta", 7), 7);
    EXPECT_EQ(feed.NextLine(), "key escape");
    EXPECT_EQ(feed.NextLine(), std::nullopt);
    close(pipeEnds[1]);
    EXPECT_EQ(feed.NextLine(), "sta") << "the end of the input ends the last line";
    EXPECT_EQ(feed.NextLine(), std::nullopt);
  }
  dup2(savedInput, STDIN_FILENO);
  close(savedInput);
  close(pipeEnds[0]);
}

}  // namespace
}  // namespace game::testing
