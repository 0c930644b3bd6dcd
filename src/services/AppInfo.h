// The application's links and identifiers, as settings (assets/data/links.json), kept in one
// object that lives for the whole application. The social page links are completed with their
// page id and account name once per application run.
#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/SingleInstance.h"

namespace game {

struct LinkSettings {
  std::string appStoreLink;
  std::string playStoreLink;
  std::string facebookId = "[YOUR_FACEBOOK_PAGE_ID]";
  std::string twitterName = "[YOUR_TWITTER_PAGE_NAME]";
  std::string facebookLink = "https://www.facebook.com/";
  std::string twitterLink = "https://twitter.com/";
  std::string privacyLink;
  std::string creditLink;
};

// Reads the settings; a missing field keeps its default, a malformed file throws DataError.
LinkSettings LoadLinkSettings(const std::string& path);

class AppInfo : public engine::Component, public engine::SingleInstance<AppInfo> {
 public:
  const std::string& APPSTORE_LINK() const { return _APPSTORE_LINK; }
  const std::string& PLAYSTORE_LINK() const { return _PLAYSTORE_LINK; }
  const std::string& PRIVACY_LINK() const { return privacyLink_; }
  const std::string& CREDIT_LINK() const { return creditLink_; }

  // Designer-set from the settings.
  void Configure(const LinkSettings& settings);
  std::string FACEBOOK_ID;
  std::string TWITTER_NAME;
  std::string FACEBOOK_LINK;
  std::string TWITTER_LINK;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  std::string _APPSTORE_LINK;
  std::string _PLAYSTORE_LINK;
  std::string privacyLink_;
  std::string creditLink_;
};

}  // namespace game
