/*
 * Turns each request from a screen or service into a call on something else: links go through Open
 * to the links service, date-times to the save store. The link functions read their address from
 * the AppInfo instance and do nothing while there is none.
 */
#include "services/Utilities.h"

#include "engine/Application.h"
#include "engine/services/Links.h"
#include "engine/services/Services.h"
#include "scenery/SoundManager.h"
#include "services/AppInfo.h"

namespace game::Utilities {
namespace {

void Open(engine::Application& app, const std::string& link) {
  app.services().links().OpenURL(link);
}

}  // namespace

void RateApp(engine::Application& app) {
  const AppInfo* info = AppInfo::Instance();
  if (!info) return;
  switch (app.platform().Kind()) {
    case engine::PlatformKind::Android:
      Open(app, info->PLAYSTORE_LINK());
      break;
    case engine::PlatformKind::IOS:
      Open(app, info->APPSTORE_LINK());
      break;
    // No default label, so a compiler that checks enum switches can point out a kind added later.
    case engine::PlatformKind::Other:
      break;
  }
}

void OpenFacebookPage(engine::Application& app) {
  if (const AppInfo* info = AppInfo::Instance()) Open(app, info->FACEBOOK_LINK);
}

void OpenTwitterPage(engine::Application& app) {
  if (const AppInfo* info = AppInfo::Instance()) Open(app, info->TWITTER_LINK);
}

engine::SaveStore::DateTime GetTime(engine::Application& app, const std::string& ppkey,
                                    engine::SaveStore::DateTime defaultTime) {
  // The fallback is left to the store; nothing is written here.
  return app.saveStore().LoadDateTime(ppkey, defaultTime);
}

void StoreTime(engine::Application& app, const std::string& ppkey,
               engine::SaveStore::DateTime time) {
  app.saveStore().SaveDateTime(ppkey, time);
}

void ButtonClickSound() {
  PlayEffect(&SoundManager::button);
}

}  // namespace game::Utilities
