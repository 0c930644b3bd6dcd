// A template (prefab): a named builder of an object tree. Copying a template runs the builder on
// a fresh object. Changes made to the template itself (Modify) apply to every later copy, as an
// edit of the asset would. A Template is a handle: copies of it share one asset.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Application;
class GameObject;

class Template {
 public:
  using Builder = std::function<void(GameObject& root)>;

  Template() = default;
  Template(std::string name, Builder build);

  explicit operator bool() const { return asset_ != nullptr; }
  const std::string& Name() const;

  // Adds a change that every later copy (and the preview) receives after the builder.
  void Modify(Builder change);
  // Runs the builder and the changes on `root`.
  void BuildInto(GameObject& root) const;
  // An unborn copy that lives outside the scene, for reading the template's designer values
  // (a sprite's size, say). Rebuilt after each Modify.
  GameObject& Preview(Application& app) const;

 private:
  struct Asset;
  std::shared_ptr<Asset> asset_;
};

// A template whose root carries component T, which the copy functions return.
template <class T>
class TemplateOf : public Template {
 public:
  TemplateOf() = default;
  TemplateOf(std::string name, Builder build) : Template(std::move(name), std::move(build)) {}
};

}  // namespace engine
