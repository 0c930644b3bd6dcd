// A caption in the device's language: when it starts, its object's text label takes the text of
// `key` in the column the language manager chose, in that column's font. Without a manager, or
// for a key the table lacks, the label keeps the text and font it was designed with.
#pragma once

#include <string>

#include "engine/Component.h"

namespace game {

class LocalizedText : public engine::Component {
 public:
  // Looks the key up again and rewrites the label.
  void Apply();

  // Designer-set.
  std::string key;

 protected:
  void Start() override;
};

}  // namespace game
