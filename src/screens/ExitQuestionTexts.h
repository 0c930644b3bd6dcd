// The exit question in the device's language: when it starts, the back-key handler on its object
// takes the question's title, message and button texts from the language manager's chosen column,
// and that column's font. Without a manager, or for a key the table lacks, a text keeps its
// designed value.
#pragma once

#include <string>

#include "engine/Component.h"

namespace game {

class ExitQuestionTexts : public engine::Component {
 public:
  // Designer-set: the rows of the language table.
  std::string titleKey = "exit_title";
  std::string messageKey = "exit_question";
  std::string yesKey = "exit_yes";
  std::string noKey = "exit_no";

 protected:
  void Start() override;
};

}  // namespace game
