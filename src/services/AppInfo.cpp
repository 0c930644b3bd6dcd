/*
 * Loads the links from a JSON table into LinkSettings, which Configure copies into the component.
 * Configure has to run before Start: it overwrites the links, so a later call would lose the id
 * and name that Start appends.
 */
#include "services/AppInfo.h"

#include "data/JsonTable.h"
#include "engine/Application.h"

namespace game {
namespace {

void ReadText(const JsonTable& table, const char* field, std::string& into) {
  auto it = table.root().find(field);
  if (it == table.root().end()) return;
  // Only a missing field keeps its default; one that is present with another type, even null, is
  // reported as an error.
  if (!it->is_string()) table.Fail(field, "expected a string");
  into = it->get<std::string>();
}

}  // namespace

LinkSettings LoadLinkSettings(const std::string& path) {
  const JsonTable table(path);
  LinkSettings s;
  ReadText(table, "APPSTORE_LINK", s.appStoreLink);
  ReadText(table, "PLAYSTORE_LINK", s.playStoreLink);
  ReadText(table, "FACEBOOK_ID", s.facebookId);
  ReadText(table, "TWITTER_NAME", s.twitterName);
  ReadText(table, "FACEBOOK_LINK", s.facebookLink);
  ReadText(table, "TWITTER_LINK", s.twitterLink);
  ReadText(table, "PRIVACY_LINK", s.privacyLink);
  ReadText(table, "CREDIT_LINK", s.creditLink);
  return s;
}

void AppInfo::Configure(const LinkSettings& s) {
  _APPSTORE_LINK = s.appStoreLink;
  _PLAYSTORE_LINK = s.playStoreLink;
  FACEBOOK_ID = s.facebookId;
  TWITTER_NAME = s.twitterName;
  FACEBOOK_LINK = s.facebookLink;
  TWITTER_LINK = s.twitterLink;
  privacyLink_ = s.privacyLink;
  creditLink_ = s.creditLink;
}

void AppInfo::Awake() {
  // A copy brought by a scene reload goes before it does anything; the first one stays.
  if (!ClaimInstance(this)) return;
  app().KeepAcrossLoads(gameObject());
}

void AppInfo::OnDestroy() {
  ReleaseInstance(this);
}

void AppInfo::Start() {
  // Appends in place, so a second run would double the ending: "/" with id "abc" becomes "/abc",
  // then "/abcabc".
  FACEBOOK_LINK += FACEBOOK_ID;
  TWITTER_LINK += TWITTER_NAME;
}

}  // namespace game
