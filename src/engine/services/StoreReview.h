// The store's rating prompt. The store applies its own limits, so a request may show nothing.
#pragma once

namespace engine {

class StoreReview {
 public:
  virtual ~StoreReview() = default;

  // Whether a request may be made now.
  virtual bool CanRequestReview() const = 0;
  virtual void RequestReview() = 0;
};

}  // namespace engine
