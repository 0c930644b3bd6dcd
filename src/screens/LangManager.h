// The language of the fixed screen texts: chosen once from the device language when the scene
// is created. Fills the ten managed labels with the texts of the chosen column of the text table
// and gives them the font of its script. Other captions ask it through LocalizedText.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "data/LangData.h"
#include "data/LangFonts.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/SingleInstance.h"
#include "engine/render/Painter.h"

namespace engine {
class Text;
}

namespace game {

class LangManager : public engine::Component, public engine::SingleInstance<LangManager> {
 public:
  // The column for a device language code such as "pt", "pt-BR", "zh-Hant" or "zh_TW": the
  // language subtag picks it, case does not matter; Chinese needs a script (Hant/Hans) or a
  // region (TW, HK, MO traditional; CN, SG simplified), and bare "zh" is English.
  static LangColumn ColumnFor(const std::string& deviceLanguage);

  // The font of the column's script among the six designer fonts (may be null).
  engine::FontPtr FontFor(LangColumn column) const;
  // The managed labels by key, in the order they are written; null for an unassigned one.
  std::vector<std::pair<const char*, engine::Text*>> ManagedLabels() const;

  // What was chosen when the scene was created.
  LangColumn Column() const { return _column; }
  const engine::FontPtr& ChosenFont() const { return _font; }
  // False when the table repeats a key: the texts were left as designed.
  bool IsLoaded() const { return _loaded; }

  // Designer-set.
  const LangData* _langData = nullptr;
  engine::Ref<engine::Text> _rewardGetText, _gachaItemText, _adContinueText, _adCoinGetText,
      _multiCoinGetText, _sound, _bgm, _rate, _privacy, _credit;
  engine::FontPtr _enFont, _jpFont, _krFont, _c_tcFont, _c_scFont, _ruFont;
  // Sets the six designer fonts from the font table.
  void SetFonts(const LangFonts& fonts);

  // Key -> text in the chosen language.
  std::unordered_map<std::string, std::string> _landDic;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void LangChange();
  void LnagChangeToText(const engine::FontPtr& font);

  LangColumn _column = LangColumn::en;
  engine::FontPtr _font;
  bool _loaded = false;
};

}  // namespace game
