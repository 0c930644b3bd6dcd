#include "collection/GachaDirection.h"

#include <map>

#include "collection/CharacterManager.h"
#include "collection/ShowPiece.h"
#include "engine/Application.h"
#include "engine/anim/Animator.h"
#include "engine/render/SpriteRenderer.h"
#include "scenery/SoundManager.h"

namespace game {
namespace {

// Where each category keeps its current index and its unlock flags.
struct CategoryKeys {
  const char* current;
  const char* unlock;
  // A pointer to member, so BoxOpen can update whichever of the three maps was drawn through one
  // piece of code.
  std::map<int, bool> CharacterManager::*flags;
};

CategoryKeys KeysOf(GachaDirection::Category category) {
  switch (category) {
    case GachaDirection::Category::Character:
      return {CharacterManager::CURRENT_CHARACTER_KEY, CharacterManager::kCharacterUnlockKey,
              &CharacterManager::unlockInfoChara};
    case GachaDirection::Category::Parts:
      return {CharacterManager::CURRENT_PARTS_KEY, CharacterManager::kPartsUnlockKey,
              &CharacterManager::unlockInfoParts};
    case GachaDirection::Category::Block:
      break;
  }
  // Block leaves the switch and lands here, so the function returns a value on every path;
  // ItemCount and ItemName are built the same way.
  return {CharacterManager::CURRENT_BLOCK_KEY, CharacterManager::kBlockUnlockKey,
          &CharacterManager::unlockInfoBlock};
}

ItemCategory ItemCategoryOf(GachaDirection::Category category) {
  switch (category) {
    case GachaDirection::Category::Character:
      return ItemCategory::Character;
    case GachaDirection::Category::Parts:
      return ItemCategory::Parts;
    case GachaDirection::Category::Block:
      break;
  }
  return ItemCategory::Block;
}

}  // namespace

void GachaDirection::Awake() {
  // The animator must sit on this same game object; without one, no clip event reaches the hooks.
  if (auto* animator = gameObject().GetComponent<engine::Animator>()) {
    animator->AddEventHandler(*this, [this](const std::string& name) { OnClipEvent(name); });
  }
}

void GachaDirection::OnClipEvent(const std::string& name) {
  using Hook = void (GachaDirection::*)();
  // The keys must match the event names in the animation clip exactly. The map is built on the
  // first event and shared by later ones; a name not listed is ignored.
  static const std::map<std::string, Hook> hooks = {
      {"Anim_DialRotate", &GachaDirection::Anim_DialRotate},
      {"Anim_BallFall", &GachaDirection::Anim_BallFall},
      {"Anim_BallOpen", &GachaDirection::Anim_BallOpen},
      {"Anim_ItemGet", &GachaDirection::Anim_ItemGet},
      {"Anim_UIShow", &GachaDirection::Anim_UIShow},
  };
  auto it = hooks.find(name);
  if (it != hooks.end()) (this->*(it->second))();
}

void GachaDirection::BoxOpen() {
  if (auto* animator = gameObject().GetComponent<engine::Animator>()) animator->SetTrigger("Open");
  CharacterManager* catalogue = CharacterManager::Instance();
  if (!catalogue) return;

  engine::Random& random = app().random();
  const auto category = static_cast<Category>(random.Range(0, 3));
  const int count = catalogue->ItemCount(ItemCategoryOf(category));
  // Item 0 is everyone's from the start: never a prize. A table of one item has nothing to win.
  if (count < 2) return;
  const int index = random.Range(1, count);

  ShowPrize(category, index);

  const CategoryKeys keys = KeysOf(category);
  std::map<int, bool>& flags = catalogue->*(keys.flags);
  auto flag = flags.find(index);
  _newItem = false;
  if (flag != flags.end() && !flag->second) {
    flag->second = true;
    _newItem = true;
  }
  _itemName = catalogue->ItemName(ItemCategoryOf(category), index);
  engine::SaveStore& store = app().saveStore();
  store.SaveInt(keys.current, index);
  store.SaveMap(keys.unlock, flags);
  lastPrize_ = Prize{category, index, _newItem};
}

void GachaDirection::ShowPrize(Category category, int index) {
  engine::GameObject* content = _boxContent.get();
  const CharacterManager* catalogue = CharacterManager::Instance();
  // Without a capsule or a catalogue only the display is skipped.
  if (!content || !catalogue) return;
  for (const auto& child : content->children()) app().Destroy(*child);

  switch (category) {
    case Category::Character:
      CopyShowPiece(catalogue->charaInfo->Items[index].obj, *content);
      break;
    case Category::Parts: {
      if (!_partsBase) break;
      // The accessory hangs inside a frame made from _partsBase: the frame carries the index its
      // name and lock state are looked up by, and the copy becomes its child.
      auto& frame = app().Instantiate(_partsBase, content);
      frame.HideCover();
      frame.sequenceNumber = index;
      frame.transform().SetLocalPosition({0, 0, 0});
      CopyShowPiece(catalogue->partsInfo->Items[index].obj, frame.gameObject());
      break;
    }
    case Category::Block: {
      if (!_blockBase) break;
      auto& frame = app().Instantiate(_blockBase, content);
      frame.HideCover();
      frame.sequenceNumber = index;
      frame.transform().SetLocalPosition({0, 0, 0});
      if (auto* sprite = frame.gameObject().GetComponent<engine::SpriteRenderer>()) {
        // A block skin is only a picture, so the frame's own sprite is swapped and no template is
        // copied.
        sprite->sprite = catalogue->blockInfo->Items[index].img;
      }
      break;
    }
  }
}

void GachaDirection::Anim_DialRotate() {
  PlayEffect(&SoundManager::dialRotate);
}

void GachaDirection::Anim_BallFall() {
  PlayEffect(&SoundManager::ballFall);
}

void GachaDirection::Anim_BallOpen() {
  PlayEffect(&SoundManager::gachaOpen);
}

void GachaDirection::Anim_ItemGet() {
  PlayEffect(&SoundManager::itemGet);
}

void GachaDirection::Anim_UIShow() {
  if (OpenAfterAction) OpenAfterAction(_newItem, _itemName);
}

}  // namespace game
