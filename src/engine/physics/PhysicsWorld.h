// Placeholder, completed by the physics module.
#pragma once

namespace engine {

class Application;

class PhysicsWorld {
 public:
  explicit PhysicsWorld(Application& app);
  ~PhysicsWorld();
  // Simulates one fixed step; contacts begun in it are collected.
  void Step(float dt);
  // Hands the collected contacts to the components of both objects.
  void DeliverContacts();

 private:
  Application& app_;
};

}  // namespace engine
