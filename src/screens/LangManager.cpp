#include "screens/LangManager.h"

#include <algorithm>
#include <cctype>

#include "engine/Application.h"
#include "engine/ui/Text.h"

namespace game {
namespace {

// The ten managed labels, in the order their texts are written.
struct ManagedLabel {
  const char* key;
  // A pointer to a member, not to a label: it is joined to an instance by this->*label when the
  // table is walked.
  engine::Ref<engine::Text> LangManager::*label;
};
constexpr ManagedLabel kLabels[] = {
    {"reward", &LangManager::_rewardGetText},
    {"gacha", &LangManager::_gachaItemText},
    {"continue", &LangManager::_adContinueText},
    {"coin_get", &LangManager::_adCoinGetText},
    {"multi_coin", &LangManager::_multiCoinGetText},
    {"sound", &LangManager::_sound},
    {"bgm", &LangManager::_bgm},
    {"rate", &LangManager::_rate},
    {"privacy", &LangManager::_privacy},
    {"credit", &LangManager::_credit},
};

// The code split at "-" or "_" into lower-case subtags.
std::vector<std::string> Subtags(const std::string& code) {
  // Starting with one empty subtag keeps the result from being empty, so front() is valid even for
  // an empty code. "zh-Hant_TW" gives "zh", "hant", "tw".
  std::vector<std::string> out(1);
  for (char c : code) {
    if (c == '-' || c == '_') {
      out.emplace_back();
    } else {
      // std::tolower is undefined for negative values other than EOF, which a plain char can hold,
      // hence the cast to unsigned char.
      out.back() += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  return out;
}

LangColumn ChineseColumn(const std::vector<std::string>& tags) {
  // Looks past the first subtag, which is the language. begin() + 1 needs at least one element,
  // and Subtags() supplies it.
  auto has = [&tags](std::initializer_list<const char*> any) {
    return std::any_of(tags.begin() + 1, tags.end(), [&any](const std::string& tag) {
      return std::find(any.begin(), any.end(), tag) != any.end();
    });
  };
  // A script says it outright; otherwise the region does.
  if (has({"hant"})) return LangColumn::c_tc;
  // Both scripts are tested before the regions: "zh-Hans-HK" ends here as simplified, though
  // "zh-HK" is traditional.
  if (has({"hans"})) return LangColumn::c_sc;
  if (has({"tw", "hk", "mo"})) return LangColumn::c_tc;
  if (has({"cn", "sg"})) return LangColumn::c_sc;
  return LangColumn::en;
}

}  // namespace

LangColumn LangManager::ColumnFor(const std::string& deviceLanguage) {
  const std::vector<std::string> tags = Subtags(deviceLanguage);
  const std::string& language = tags.front();
  if (language == "fr") return LangColumn::fr;
  if (language == "de") return LangColumn::de;
  if (language == "it") return LangColumn::it;
  if (language == "ja") return LangColumn::jp;
  if (language == "ko") return LangColumn::kr;
  if (language == "pt") return LangColumn::pt;
  if (language == "ru") return LangColumn::ru;
  if (language == "es") return LangColumn::es;
  if (language == "zh") return ChineseColumn(tags);
  return LangColumn::en;
}

void LangManager::SetFonts(const LangFonts& fonts) {
  _enFont = fonts.en;
  _jpFont = fonts.jp;
  _krFont = fonts.kr;
  _c_tcFont = fonts.c_tc;
  _c_scFont = fonts.c_sc;
  _ruFont = fonts.ru;
}

engine::FontPtr LangManager::FontFor(LangColumn column) const {
  switch (column) {
    case LangColumn::jp:
      return _jpFont;
    case LangColumn::kr:
      return _krFont;
    case LangColumn::ru:
      return _ruFont;
    case LangColumn::c_tc:
      return _c_tcFont;
    case LangColumn::c_sc:
      return _c_scFont;
    // English, French, German, Italian, Portuguese and Spanish share this font.
    default:
      return _enFont;
  }
}

std::vector<std::pair<const char*, engine::Text*>> LangManager::ManagedLabels() const {
  std::vector<std::pair<const char*, engine::Text*>> out;
  for (const ManagedLabel& managed : kLabels)
    out.emplace_back(managed.key, (this->*managed.label).get());
  return out;
}

void LangManager::Awake() {
  if (!ClaimInstance(this)) return;
  _landDic.reserve(_langData ? _langData->Items.size() : 0);
  LangChange();
}

void LangManager::OnDestroy() {
  ReleaseInstance(this);
}

void LangManager::LangChange() {
  _column = ColumnFor(app().platform().DeviceLanguage());
  _font = FontFor(_column);
  // Column and font are set by now, so Column() and ChosenFont() give the choice even without a
  // table.
  if (!_langData) return;
  for (const LangData::Item& item : _langData->Items) {
    // A repeated key stops the loading; the labels keep what they were designed with.
    if (!_landDic.emplace(item.key, item.Text(_column)).second) return;
  }
  _loaded = true;
  LnagChangeToText(_font);
}

void LangManager::LnagChangeToText(const engine::FontPtr& font) {
  // Fonts get a pass of their own because the text pass can return early; a label that keeps its
  // designed text still takes the new font.
  for (const ManagedLabel& managed : kLabels) {
    if (engine::Text* label = (this->*managed.label).get()) label->font = font;
  }
  for (const ManagedLabel& managed : kLabels) {
    engine::Text* label = (this->*managed.label).get();
    if (!label) continue;
    auto it = _landDic.find(managed.key);
    // A key missing from the table stops here: this label and the later ones keep their texts.
    if (it == _landDic.end()) return;
    label->text = it->second;
  }
}

}  // namespace game
