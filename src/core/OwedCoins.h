// Coins a gift owes the player: stored in the wallet at once, so closing the game mid-show loses
// nothing, and added to the shown balance later, when the gift's presentation counts them up or
// ends early. Each screen that presents a gift holds one.
#pragma once

namespace game {

class OwedCoins {
 public:
  // Shows any earlier gift still owed, then stores `amount` and owes it to the shown balance.
  void Store(int amount);
  // Adds what is owed to the shown balance; nothing when nothing is owed.
  void Show();

 private:
  int amount_ = 0;  // stored, not yet in the shown balance
};

}  // namespace game
