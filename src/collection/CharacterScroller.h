// The selection screen's carousel: every item of one category as a straight row of entries,
// swiped with the finger's speed, snapped so the entry nearest the centre ends on it, scaled up
// towards the centre, the centred entry bobbing. Category buttons rebuild the row; the select
// button makes the centred item, if unlocked, the current choice and restarts the game. The
// select button, its marks and the item's name follow the entry nearest the centre in every frame,
// while the row is dragged and while it settles too, and the open category's tab is tinted.
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Template.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace game {

class SelectItem;

enum class ChoseType { None = 0, Chara = 1, CharaParts = 2, Block = 3 };
enum class SelectBtnStatus { Select = 0, Lock = 1 };

const char* ChoseTypeName(ChoseType type);

class CharacterScroller : public engine::Component {
 public:
  // Button operations.
  void CategoryChara();
  void CategoryCharaParts();
  void CategoryBlock();
  void Btn_Select();
  // Writes the index of the entry nearest the centre as the current one of the category on show,
  // without a restart, when the player owns that item; false when nothing was written.
  bool SelectCharacter();

  // Designer-set.
  float minScale = 1.0f;
  float maxScale = 1.5f;
  float characterSpace = 3.0f;  // carousel-local units between neighbours
  float moveForwardAmount = 2.0f;
  float swipeThresholdX = 5.0f;  // screen pixels
  float snapTime = 0.3f;
  float resetUpDownSpeed = 180.0f;  // local units per second
  float scrollSpeedFactor = 0.25f;
  engine::Vec3 centerPoint{0, 0, 100};  // carousel-local until the first build, then world
  engine::Vec3 originalScale{1, 1, 1};
  engine::Vec3 originalRotation{};  // degrees
  engine::Ref<engine::GameObject> selectMark;
  engine::Ref<engine::GameObject> lockMark;
  engine::Ref<engine::Button> _selectBtn;
  engine::Ref<engine::Image> CateChara;
  engine::Ref<engine::Image> CateBlock;
  engine::Ref<engine::Image> CateParts;
  // The name of the entry nearest the centre ("???" for a locked one; may be absent).
  engine::Ref<engine::Text> _itemNameText;

  // What the screen shows, for the state dump.
  ChoseType currentChoseType() const { return currentChoseType_; }
  const std::vector<engine::Ref<SelectItem>>& listCharacter() const { return listCharacter_; }
  SelectItem* currentCharacter() const { return currentCharacter_.get(); }
  SelectBtnStatus selectBtnStatus() const { return _selectBtnStatus; }
  bool IsSnapping() const { return !_snapComp; }
  bool IsBobbing() const { return isFocusCharaAnim; }

  // Tint of the chosen category's image.
  static constexpr engine::Color kChosenTint{0, 0.8117647f, 0.36078432f, 1};

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void Init(ChoseType choseType, int currentIndex, int itemLength, const engine::Template& entry);
  void ShowCategory(ChoseType type);
  const engine::Ref<engine::Image>& TabOf(ChoseType type) const;
  void ChangeInit();
  void MoveAndScale(SelectItem& entry, engine::Vec3 move);
  void MoveRow(engine::Vec3 move);
  SelectItem* FindCharacterNearestToCenter() const;
  engine::Vec3 LocalCenter() const;
  // The select button, its marks and the name: UpdateUI for the centred entry, Describe for any.
  void UpdateUI();
  void Describe(const SelectItem& centred);
  void StartAnimFocusCharacter();
  void StopAnimFocusCharacter();
  void FinishSnap();
  engine::Routine SnapAndRotate(float distance);
  engine::Routine CRUpDownCharacter(engine::Ref<SelectItem> entry);
  engine::Routine CRResetCharacterPos(engine::Ref<SelectItem> entry);

  std::vector<engine::Ref<SelectItem>> listCharacter_;
  engine::Ref<SelectItem> currentCharacter_;
  engine::RoutineId rotateCoroutine = 0;
  engine::RoutineId snapRoutine_ = 0;
  float snapLeft_ = 0;  // signed distance the running snap has still to go
  engine::Vec3 startPos{}, endPos{};
  double startTime = 0, endTime = 0;
  bool isFocusCharaAnim = false;
  bool hasMoved = false;
  engine::Vec3 focusCharaPos{};
  ChoseType currentChoseType_ = ChoseType::None;
  SelectBtnStatus _selectBtnStatus = SelectBtnStatus::Select;
  engine::Vec3 defaultCenterPoint{0, 0, 100};
  bool _snapComp = true;
};

}  // namespace game
