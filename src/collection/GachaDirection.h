// The capsule machine's draw and its show: BoxOpen picks a prize (a character, an accessory or a
// block skin), stores it as the player's current item and unlocks it, starts the machine's
// opening animation and puts a display copy of the prize inside the capsule. The animation's
// key-frame events call the Anim_ hooks: sounds on the way, and OpenAfterAction at the reveal.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "collection/SelectItem.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Template.h"

namespace engine {
class Animator;
}

namespace game {

class GachaDirection : public engine::Component {
 public:
  enum class Category { Character = 0, Parts = 1, Block = 2 };
  // The last draw, for the state dump and the tests.
  struct Prize {
    Category category = Category::Character;
    int index = 0;
    bool isNew = false;
  };

  // The draw: fires "Open", picks, shows and saves the prize at once (before the show ends).
  void BoxOpen();

  // Hooks called by the opening animation, in this order.
  void Anim_DialRotate();
  void Anim_BallFall();
  void Anim_BallOpen();
  void Anim_ItemGet();
  // Calls OpenAfterAction(_newItem, _itemName).
  void Anim_UIShow();

  const std::optional<Prize>& LastPrize() const { return lastPrize_; }

  // Designer-set.
  engine::Ref<engine::GameObject> _boxContent;
  engine::TemplateOf<SelectParts> _partsBase;
  engine::TemplateOf<SelectBlock> _blockBase;
  // Set by the panel before each draw.
  std::function<void(bool newItem, const std::string& itemName)> OpenAfterAction;

 protected:
  void Awake() override;

 private:
  // Puts a display copy of item `index` of `category` at _boxContent, replacing an earlier one.
  void ShowPrize(Category category, int index);
  void OnClipEvent(const std::string& name);

  bool _newItem = false;
  std::string _itemName;
  std::optional<Prize> lastPrize_;
};

}  // namespace game
