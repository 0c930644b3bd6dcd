#include "collection/CharacterScroller.h"

#include <algorithm>
#include <cmath>

#include "collection/CharacterManager.h"
#include "collection/ItemCaption.h"
#include "collection/SelectItem.h"
#include "collection/ShowPiece.h"
#include "core/GameManager.h"
#include "engine/Application.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "scenery/SoundManager.h"

namespace game {
namespace {

constexpr float kRestartDelay = 0.5f;
// The bobbing: radians per frame, and its height either side of the rest line.
constexpr float kBobStep = 0.04f;
// One full wave takes 2π / 0.04, about 157 frames.
constexpr float kBobHeight = 1.0f / 3.0f;

void Tint(const engine::Ref<engine::Image>& image, engine::Color colour) {
  if (engine::Image* i = image.get()) i->color = colour;
}

ItemCategory CategoryOf(ChoseType type) {
  switch (type) {
    case ChoseType::CharaParts:
      return ItemCategory::Parts;
    case ChoseType::Block:
      return ItemCategory::Block;
    case ChoseType::None:
    case ChoseType::Chara:
      break;
  }
  return ItemCategory::Character;
}

float Distance(engine::Vec3 a, engine::Vec3 b) {
  const engine::Vec3 d = a - b;
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

}  // namespace

// The switch has no default, so a compiler can warn about a new enumerator left out of it; the
// last return serves values outside the enum.
const char* ChoseTypeName(ChoseType type) {
  switch (type) {
    case ChoseType::None:
      return "None";
    case ChoseType::Chara:
      return "Chara";
    case ChoseType::CharaParts:
      return "CharaParts";
    case ChoseType::Block:
      return "Block";
  }
  return "None";
}

// The first opening builds the character row; later ones keep the row as it was and start the
// bobbing again. Without a catalogue the type stays None, so the next opening tries again.
void CharacterScroller::OnEnable() {
  if (currentChoseType_ == ChoseType::None) {
    const CharacterManager* catalogue = CharacterManager::Instance();
    if (!catalogue || !catalogue->charaInfo) return;
    Init(ChoseType::Chara, catalogue->CurrentCharacterIndex(),
         static_cast<int>(catalogue->charaInfo->Items.size()), catalogue->charaBase);
  } else {
    StartAnimFocusCharacter();
  }
}

// The routines end with the panel; a snap cut short would leave the row off centre and the
// carousel deaf to touches, so it is finished at once.
void CharacterScroller::OnDisable() {
  isFocusCharaAnim = false;
  if (!_snapComp) {
    // snapLeft_ is the signed distance the routine had still to cover, so this single move lands
    // where the snap would have ended.
    MoveRow({snapLeft_, 0, 0});
    FinishSnap();
  }
}

void CharacterScroller::Init(ChoseType choseType, int currentIndex, int itemLength,
                             const engine::Template& entryTemplate) {
  if (itemLength <= 0 || !entryTemplate) return;
  currentChoseType_ = choseType;
  originalScale =
      choseType == ChoseType::Block ? engine::Vec3{1, 1, 1} : engine::Vec3{1.5f, 1.5f, 1.5f};
  const CharacterManager* catalogue = CharacterManager::Instance();
  // The row centres the current item; one the player does not own is shown as item 0, which is
  // what the game wears for it.
  int b = std::clamp(currentIndex, 0, itemLength - 1);
  if (catalogue && !catalogue->IsUnlocked(CategoryOf(choseType), b)) b = 0;
  centerPoint = transform().TransformPoint(centerPoint);
  for (int i = 0; i < itemLength; ++i) {
    engine::GameObject& copy = app().Instantiate(entryTemplate, centerPoint, originalRotation);
    auto* entry = copy.GetComponent<SelectItem>();
    if (choseType == ChoseType::Block) {
      if (auto* sprite = copy.GetComponent<engine::SpriteRenderer>(); sprite && catalogue)
        sprite->sprite = catalogue->blockInfo->Items[i].img;
    } else if (catalogue) {
      const engine::Template& item = choseType == ChoseType::Chara
                                         ? catalogue->charaInfo->Items[i].obj
                                         : catalogue->partsInfo->Items[i].obj;
      if (item) CopyShowPiece(item, copy);
    }
    entry->sequenceNumber = i;
    if (entry->IsUnlocked()) entry->HideCover();
    listCharacter_.emplace_back(entry);
    copy.transform().SetLocalScale(originalScale);
    copy.SetParent(&gameObject(), true);
    copy.transform().SetLocalPosition(copy.transform().localPosition() +
                                      engine::Vec3{characterSpace * (i - b), 0, 0});
  }
  currentCharacter_ = listCharacter_[b];
  engine::Transform& centred = currentCharacter_->transform();
  centred.SetLocalScale(originalScale * maxScale);
  centred.SetLocalPosition(centred.localPosition() + engine::Vec3{0, 0, moveForwardAmount});
  // The open category's tab is tinted from the first build on, so the screen says where it is.
  Tint(TabOf(choseType), kChosenTint);
  UpdateUI();
  StartAnimFocusCharacter();
}

void CharacterScroller::CategoryChara() {
  ShowCategory(ChoseType::Chara);
}
void CharacterScroller::CategoryCharaParts() {
  ShowCategory(ChoseType::CharaParts);
}
void CharacterScroller::CategoryBlock() {
  ShowCategory(ChoseType::Block);
}

const engine::Ref<engine::Image>& CharacterScroller::TabOf(ChoseType type) const {
  switch (type) {
    case ChoseType::CharaParts:
      return CateParts;
    case ChoseType::Block:
      return CateBlock;
    case ChoseType::None:
    case ChoseType::Chara:
      break;
  }
  return CateChara;
}

void CharacterScroller::ShowCategory(ChoseType type) {
  if (currentChoseType_ == type) return;
  const CharacterManager* catalogue = CharacterManager::Instance();
  if (!catalogue) return;
  ChangeInit();
  switch (type) {
    case ChoseType::Chara:
      Init(type, catalogue->CurrentCharacterIndex(),
           static_cast<int>(catalogue->charaInfo->Items.size()), catalogue->charaBase);
      break;
    case ChoseType::CharaParts:
      Init(type, catalogue->CurrentPartsIndex(),
           static_cast<int>(catalogue->partsInfo->Items.size()), catalogue->partsBase);
      break;
    case ChoseType::Block:
      Init(type, catalogue->CurrentBlockIndex(),
           static_cast<int>(catalogue->blockInfo->Items.size()), catalogue->blockBase);
      break;
    case ChoseType::None:
      break;
  }
}

// A snap of the old row is dropped with it: left running, it would move the new row off centre
// and past its bobbing entry, which holds its own x.
void CharacterScroller::ChangeInit() {
  StopRoutine(rotateCoroutine);
  isFocusCharaAnim = false;
  StopRoutine(snapRoutine_);
  snapRoutine_ = 0;
  snapLeft_ = 0;
  _snapComp = true;
  hasMoved = false;
  for (const auto& entry : listCharacter_) {
    if (SelectItem* e = entry.get()) app().Destroy(e->gameObject());
  }
  listCharacter_.clear();
  currentCharacter_ = nullptr;
  centerPoint = defaultCenterPoint;
  for (const auto* image : {&CateChara, &CateParts, &CateBlock})
    Tint(*image, engine::Color::White());
}

// The centre in the panel's own space, where the entries' local positions can be compared with it.
engine::Vec3 CharacterScroller::LocalCenter() const {
  return transform().InverseTransformPoint(centerPoint);
}

// Follows the pointer: a press sets the starting reading, a hold moves the row, a release begins
// the snap. startPos advances just when the row moves, so a slow drag adds up over several frames
// until it passes swipeThresholdX.
void CharacterScroller::Update() {
  if (!_snapComp) return;
  const engine::Input& input = app().input();
  const engine::Vec2 pointer = input.PointerPosition();
  const double now = app().time().time();
  if (input.IsPointerPressed()) {
    startPos = {pointer.x, pointer.y, 0};
    startTime = now;
    hasMoved = false;
  } else if (input.IsPointerHeld()) {
    endPos = {pointer.x, pointer.y, 0};
    endTime = now;
    const float d = std::fabs(startPos.x - endPos.x);
    const double elapsed = endTime - startTime;
    // Two readings in one frame give no speed to move by.
    if (d >= swipeThresholdX && elapsed > 0) {
      hasMoved = true;
      // The bobbing writes back the x it started from each frame, so it would hold the current
      // entry in place while the others moved.
      if (isFocusCharaAnim) StopAnimFocusCharacter();
      const float direction = startPos.x - endPos.x < 0 ? 1.0f : -1.0f;
      // A drag of 60 pixels in 0.1 s gives a speed of 60; with a deltaTime of 0.02 the row moves
      // 1.2 times scrollSpeedFactor.
      const float speed = static_cast<float>(d / elapsed / 10.0);
      MoveRow({direction * speed * scrollSpeedFactor * app().time().deltaTime(), 0, 0});
      startPos = endPos;
      startTime = endTime;
    }
  }
  if (input.IsPointerReleased()) {
    SelectItem* nearest = FindCharacterNearestToCenter();
    if (!nearest) return;
    // Cleared before the routine is started, so that clearing it can't undo a FinishSnap that has
    // already run.
    _snapComp = false;
    currentCharacter_ = nearest;
    snapRoutine_ =
        StartRoutine(SnapAndRotate(LocalCenter().x - nearest->transform().localPosition().x));
  }
}

// Whatever moves the row (a drag, a snap) describes the entry now nearest the centre.
void CharacterScroller::MoveRow(engine::Vec3 move) {
  for (const auto& entry : listCharacter_) {
    if (SelectItem* e = entry.get()) MoveAndScale(*e, move);
  }
  if (const SelectItem* nearest = FindCharacterNearestToCenter()) Describe(*nearest);
}

// Shifts one entry and sizes it by its distance from the centre: maxScale in the middle, falling
// evenly to minScale at half a spacing. With characterSpace 4, an entry 0.5 away is three quarters
// of the way up from minScale to maxScale. A spacing of zero takes the minScale branch and never
// divides.
void CharacterScroller::MoveAndScale(SelectItem& entry, engine::Vec3 move) {
  engine::Transform& t = entry.transform();
  t.SetLocalPosition(t.localPosition() + move);
  const float f = std::fabs(t.localPosition().x - LocalCenter().x);
  const float h = characterSpace * 0.5f;
  const float factor = f < h ? engine::Lerp(minScale, maxScale, 1 - f / h) : minScale;
  t.SetLocalScale(originalScale * factor);
}

// Measures in world space over all three axes, so height and depth count too. Destroyed entries
// are skipped, a tie keeps the earlier entry, and null means no entry is left.
SelectItem* CharacterScroller::FindCharacterNearestToCenter() const {
  SelectItem* nearest = nullptr;
  float best = 0;
  for (const auto& entry : listCharacter_) {
    SelectItem* e = entry.get();
    if (!e) continue;
    const float d = Distance(e->transform().position(), centerPoint);
    if (!nearest || d < best) {
      nearest = e;
      best = d;
    }
  }
  return nearest;
}

engine::Routine CharacterScroller::SnapAndRotate(float distance) {
  const float target = std::fabs(distance);
  // Speed grows with distance, so a snap lasts about snapTime however far it goes. A distance of
  // -0.8 with snapTime 0.2 gives speed 4, or steps of -0.2 at a deltaTime of 0.05. Without a
  // snapTime the speed is high enough to arrive in one ordinary frame.
  const float speed = snapTime > 0 ? target / snapTime : target * 1e6f;
  const float sign = distance > 0 ? 1.0f : (distance < 0 ? -1.0f : 0.0f);
  snapLeft_ = distance;
  if (hasMoved) {
    hasMoved = false;
    PlayEffect(&SoundManager::tick);
  }
  float moved = 0;
  while (std::fabs(moved) < target) {
    const float left = target - std::fabs(moved);
    // The clamp trims the last step to what is left, so the row cannot overshoot.
    const float step = std::clamp(sign * speed * app().time().deltaTime(), -left, left);
    MoveRow({step, 0, 0});
    moved += step;
    snapLeft_ = distance - moved;
    co_await engine::NextFrame{};
  }
  FinishSnap();
}

// Ends a snap for both the routine and OnDisable: touches count again and the button follows the
// new centre entry. After a tap without a drag the bobbing is still running and is left alone.
void CharacterScroller::FinishSnap() {
  snapLeft_ = 0;
  _snapComp = true;
  if (!isFocusCharaAnim) StartAnimFocusCharacter();
  UpdateUI();
}

void CharacterScroller::UpdateUI() {
  if (const SelectItem* centred = currentCharacter_.get()) Describe(*centred);
}

// The button, its marks and the name tell of one entry: the centred one at rest, the one passing
// the centre while the row moves, so the select mark never stands under a locked entry.
void CharacterScroller::Describe(const SelectItem& centred) {
  if (engine::Text* name = _itemNameText.get()) {
    const std::string caption = EntryCaption(centred);
    if (name->text != caption) WriteCaption(*name, caption);
  }
  engine::Button* button = _selectBtn.get();
  if (centred.IsUnlocked()) {
    engine::SetActiveIfAlive(lockMark, false);
    engine::SetActiveIfAlive(selectMark, true);
    if (button) button->interactable = true;
    _selectBtnStatus = SelectBtnStatus::Select;
  } else {
    engine::SetActiveIfAlive(selectMark, false);
    if (button) button->interactable = false;
    engine::SetActiveIfAlive(lockMark, true);
    _selectBtnStatus = SelectBtnStatus::Lock;
  }
}

void CharacterScroller::StartAnimFocusCharacter() {
  if (!currentCharacter_) return;
  rotateCoroutine = StartRoutine(CRUpDownCharacter(currentCharacter_));
  isFocusCharaAnim = rotateCoroutine != 0;
}

void CharacterScroller::StopAnimFocusCharacter() {
  StopRoutine(rotateCoroutine);
  rotateCoroutine = 0;
  isFocusCharaAnim = false;
  // currentCharacter_ changes on release, not during the drag, so this is still the entry that was
  // bobbing. Its old routine is stopped first, or both would write its height.
  StartRoutine(CRResetCharacterPos(currentCharacter_));
}

engine::Routine CharacterScroller::CRUpDownCharacter(engine::Ref<SelectItem> entry) {
  if (!entry) co_return;
  // Kept in a member because CRResetCharacterPos brings the entry back to this height after the
  // bobbing has been stopped.
  focusCharaPos = entry->transform().localPosition();
  for (int k = 1; entry; ++k) {
    entry->transform().SetLocalPosition(
        {focusCharaPos.x, std::sin(kBobStep * k) * kBobHeight, focusCharaPos.z});
    co_await engine::NextFrame{};
  }
}

engine::Routine CharacterScroller::CRResetCharacterPos(engine::Ref<SelectItem> entry) {
  if (!entry) co_return;
  const float y0 = entry->transform().localPosition().y;
  // Time for the way back: from 0.3 to a rest height of 0 at speed 3 takes 0.1 s. Already at rest
  // it is zero, and the loop with its division is skipped.
  const float t = std::fabs(focusCharaPos.y - y0) / resetUpDownSpeed;
  float elapsed = 0;
  while (t > elapsed && entry) {
    elapsed += app().time().deltaTime();
    // Position is read afresh each frame, so only the height is steered and the drag's sideways
    // moves survive.
    const engine::Vec3 p = entry->transform().localPosition();
    entry->transform().SetLocalPosition(
        {p.x, engine::Lerp(y0, focusCharaPos.y, engine::Clamp01(elapsed / t)), p.z});
    co_await engine::NextFrame{};
  }
}

// The press acts on the entry nearest the centre and asks the catalogue whether it is owned now.
void CharacterScroller::Btn_Select() {
  if (!SelectCharacter()) return;
  if (GameManager* game = GameManager::Instance()) game->RestartGame(kRestartDelay);
}

bool CharacterScroller::SelectCharacter() {
  const SelectItem* centred = FindCharacterNearestToCenter();
  CharacterManager* catalogue = CharacterManager::Instance();
  if (!centred || !catalogue || currentChoseType_ == ChoseType::None) return false;
  const ItemCategory category = CategoryOf(currentChoseType_);
  if (!catalogue->IsUnlocked(category, centred->sequenceNumber)) return false;
  catalogue->SetCurrentIndex(category, centred->sequenceNumber);
  return true;
}

}  // namespace game
