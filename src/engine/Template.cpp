/*
 * Keeps a builder and its later changes in one shared asset and replays them in order on a given
 * root, so a change added through one handle also shows in later builds through its copies.
 */
#include "engine/Template.h"

#include "engine/GameObject.h"

namespace engine {

struct Template::Asset {
  std::string name;
  Builder build;
  std::vector<Builder> changes;
  mutable std::unique_ptr<GameObject> preview;
};

Template::Template(std::string name, Builder build)
    : asset_(std::make_shared<Asset>(Asset{std::move(name), std::move(build), {}, nullptr})) {}

const std::string& Template::Name() const {
  static const std::string kNone;
  return asset_ ? asset_->name : kNone;
}

void Template::Modify(Builder change) {
  asset_->changes.push_back(std::move(change));
  // Drops the cached copy so that the next Preview builds a new one with this change. A reference
  // that Preview returned earlier dangles from here.
  asset_->preview.reset();
}

void Template::BuildInto(GameObject& root) const {
  if (!asset_) return;
  if (asset_->build) asset_->build(root);
  for (const auto& change : asset_->changes) change(root);
}

GameObject& Template::Preview(Application& app) const {
  if (!asset_->preview) {
    asset_->preview = std::make_unique<GameObject>(app, asset_->name);
    BuildInto(*asset_->preview);
  }
  return *asset_->preview;
}

}  // namespace engine
