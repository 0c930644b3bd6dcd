#include "play/CoinCtr.h"

#include "engine/Application.h"
#include "engine/physics/Collider2D.h"
#include "engine/tween/Tweens.h"
#include "play/BlockManager.h"
#include "play/BlockProperties.h"
#include "play/CharaCtr.h"

namespace game {

void CoinCtr::OnTriggerEnter2D(engine::Collider2D& other) {
  const engine::GameObject& toucher = other.gameObject();
  if (toucher.CompareTag(CharaCtr::kTag)) {
    if (BlockManager* blocks = BlockManager::Instance()) blocks->CoinFlg = true;
    SinkAndVanish();
  }
  if (toucher.CompareTag(BlockProperties::kTag)) SinkAndVanish();
}

void CoinCtr::SinkAndVanish() {
  // One sink per coin: a second touch while it sinks changes nothing but the flag above.
  if (sinking_) return;
  sinking_ = true;
  engine::GameObject& coin = gameObject();
  engine::Tweens::LocalMoveY(transform(), 0, sinkSeconds)->OnComplete([&coin] {
    coin.app().Destroy(coin);
  });
}

}  // namespace game
