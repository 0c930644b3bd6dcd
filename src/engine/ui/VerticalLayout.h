// A column of user-interface objects: the shown children of its object are stacked from the top
// edge down, centred across, `spacing` apart and `padding` inside the top and bottom edges, and
// the object's own height becomes what they take. Hidden children leave no hole. Children that
// stretch across the column's rect (a backdrop) are not stacked; they follow its new size.
//
// The stack is arranged when the column starts and again whenever one of its children is shown
// or hidden (each stacked child carries a LayoutItem that says so), within that same call, so no
// frame is ever drawn with a hole.
#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {

class VerticalLayout final : public Component {
 public:
  // Stacks `child` in this column from now on (it is arranged with the others at once).
  void Add(GameObject& child);
  // Places every shown child and sets this object's height.
  void Arrange();

  float spacing = 0;  // reference pixels between two shown children
  float padding = 0;  // reference pixels above the first and below the last

 protected:
  void Start() override;
};

// Tells its parent's column when its object is shown or hidden.
class LayoutItem final : public Component {
 public:
  Ref<VerticalLayout> layout;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
