/*
 * Places a copy of an item at its parent's origin and switches off simulation for its rigid
 * bodies, including those on child objects.
 */
#include "collection/ShowPiece.h"

#include "engine/Application.h"
#include "engine/physics/Rigidbody2D.h"

namespace game {

void MakeShowPiece(engine::GameObject& piece) {
  for (engine::Rigidbody2D* body : piece.GetComponentsInChildren<engine::Rigidbody2D>()) {
    body->SetSimulated(false);
  }
}

engine::GameObject& CopyShowPiece(const engine::Template& item, engine::GameObject& parent) {
  engine::GameObject& copy = parent.app().Instantiate(item, &parent);
  copy.transform().SetLocalPosition({0, 0, 0});
  MakeShowPiece(copy);
  return copy;
}

}  // namespace game
