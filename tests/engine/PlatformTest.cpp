// The device language keeps its region and script: given on the command line in any spelling,
// or read from the system's locale.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/Platform.h"

namespace engine {
namespace {

TEST(PlatformTest, LanguageTagsKeepRegionAndScriptInTheirUsualCase) {
  const std::pair<const char*, const char*> cases[] = {
      {"en", "en"},
      {"JA", "ja"},
      {"pt-BR", "pt-BR"},
      {"pt_br", "pt-BR"},
      {"zh-hant", "zh-Hant"},
      {"ZH_HANS_cn", "zh-Hans-CN"},
      {"zh_TW.UTF-8", "zh-TW"},
      {"ru_RU@euro", "ru-RU"},
      {"", "en"},
  };
  for (const auto& [given, tag] : cases) {
    SCOPED_TRACE(given);
    EXPECT_EQ(NormaliseLanguageTag(given), tag);
    if (*given) {
      EXPECT_EQ(Platform(given, PlatformKind::Other).DeviceLanguage(), tag);
    }
  }
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(PlatformTest, TheSystemLocaleKeepsItsRegion) {
  ScopedEnv language("LANGUAGE", nullptr);
  ScopedEnv lcAll("LC_ALL", nullptr);
  ScopedEnv lang("LANG", "zh_TW.UTF-8");
  EXPECT_EQ(Platform("", PlatformKind::Other).DeviceLanguage(), "zh-TW");
}

}  // namespace
}  // namespace engine
