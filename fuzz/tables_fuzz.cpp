// Every designer table loader on one input: each either accepts it or throws its data error
// naming the file; any other exception, a crash or a sanitizer report is a finding.
#include <filesystem>

#include "FuzzScratch.h"
#include "data/AchievementData.h"
#include "data/BlockData.h"
#include "data/CharaData.h"
#include "data/DataError.h"
#include "data/LangData.h"
#include "data/LangFonts.h"
#include "data/LevelData.h"
#include "engine/particles/ParticleEffects.h"
#include "services/AppInfo.h"

namespace {

// An asset folder of its own with a copy of the game's sprites, so sprite names in the input
// resolve (a link to the real folder would lead out of it, and be refused).
const fuzz::FuzzScratch& Scratch() {
  static const fuzz::FuzzScratch scratch;
  static const bool copied = [] {
    std::filesystem::create_directories(scratch.folder() + "/assets/data");
    std::filesystem::copy(BLOCKHOP_ASSET_DIR "/sprites", scratch.folder() + "/assets/sprites",
                          std::filesystem::copy_options::recursive);
    return true;
  }();
  (void)copied;
  return scratch;
}

template <class Load>
void Try(Load load) {
  try {
    load();
  } catch (const game::DataError&) {
  } catch (const engine::ParticleError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string assets = Scratch().folder() + "/assets";
  const std::string path = Scratch().Write("assets/data/table.json", data, size);
  Try([&] { game::LoadLevelData(path); });
  Try([&] { game::LoadBlockData(path, assets); });
  Try([&] { game::LoadCharaData(path, assets); });
  Try([&] { game::LoadPartsData(path, assets); });
  Try([&] { game::LoadAchievementData(path); });
  Try([&] { game::LoadLangData(path); });
  Try([&] { game::LoadLangFonts(path, assets); });
  Try([&] { game::LoadLinkSettings(path); });
  Try([&] { engine::LoadParticleEffects(path); });
  return 0;
}
