// The catalogue's words on screen, in the device's language and in its script's font: the name
// under the carousel's centre ("???" while that item is locked, so a capsule keeps its surprise)
// and the prize's caption after a draw ("Robot — NEW!", or the name alone for one already owned).
#pragma once

#include <string>

namespace engine {
class Text;
}

namespace game {

class SelectItem;

// Language-table keys of the two wordings; "{0}" in the prize's stands for the item's name.
inline constexpr const char* kLockedNameKey = "locked_name";
inline constexpr const char* kNewPrizeKey = "prize_new";

// What the carousel shows for `entry`: its name when unlocked, the locked wording otherwise.
std::string EntryCaption(const SelectItem& entry);
// The caption of a prize named `itemName`: the new-prize wording around the name, or the name.
std::string PrizeCaption(const std::string& itemName, bool newItem);
// Writes `text` on `label` in the font the language manager chose for the device's script.
void WriteCaption(engine::Text& label, const std::string& text);

}  // namespace game
