// The desktop stand-in for the store's rating prompt: an in-game dialog "Enjoying <game>? Rate
// it" with "Rate" (opens the store page, when one is given) and "Later" (or the back key).
#pragma once

#include <string>

#include "engine/services/ServiceOverlay.h"
#include "engine/services/StoreReview.h"

namespace engine {

class Application;
class Links;
class Painter;

class ReviewDialog final : public StoreReview {
 public:
  ReviewDialog(std::string gameName, std::string storeUrl, Links& links);

  bool CanRequestReview() const override { return true; }
  // Opens the dialog unless it is open already.
  void RequestReview() override;

  bool IsOpen() const { return open_; }
  // Its buttons and the back key; true when this frame's input closed it.
  bool Update(Application& app, bool takesInput);
  void Draw(Painter& painter) const;

 private:
  std::string gameName_;
  std::string storeUrl_;
  Links& links_;
  bool open_ = false;
  OverlayPointer pointer_;
};

}  // namespace engine
