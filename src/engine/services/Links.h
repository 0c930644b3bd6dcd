// Hands a link (a web page, a store page) to the system; nothing is reported back.
#pragma once

#include <string>

namespace engine {

class Links {
 public:
  virtual ~Links() = default;

  virtual void OpenURL(const std::string& url) = 0;
};

}  // namespace engine
