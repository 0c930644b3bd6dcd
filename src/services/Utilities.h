// Small routines shared by the screens and services: the store page and the social pages, the
// date-times of the save store, and the button click.
#pragma once

#include <string>

#include "engine/SaveStore.h"

namespace engine {
class Application;
}

namespace game {

namespace Utilities {

// The store page of the platform: Android opens PLAYSTORE_LINK, iOS APPSTORE_LINK; any other
// platform nothing.
void RateApp(engine::Application& app);
void OpenFacebookPage(engine::Application& app);
void OpenTwitterPage(engine::Application& app);
engine::SaveStore::DateTime GetTime(engine::Application& app, const std::string& ppkey,
                                    engine::SaveStore::DateTime defaultTime);
void StoreTime(engine::Application& app, const std::string& ppkey,
               engine::SaveStore::DateTime time);
void ButtonClickSound();

}  // namespace Utilities

}  // namespace game
