// Compiled by the `engine_layering` test with the engine's own include path and definitions: the
// engine finds its own headers, none of the game's, and is not told where the game's assets lie.
#if !__has_include("engine/Application.h")
#error "the engine's own headers are not on its include path"
#endif

#if __has_include("core/GameManager.h") ||                                      \
                  __has_include(                                                \
                      "play/PlayerController.h") ||                             \
                      __has_include(                                            \
                          "scenery/SoundManager.h") ||                          \
                          __has_include(                                        \
                              "collection/SelectItem.h") ||                     \
                              __has_include(                                    \
                                  "screens/UIManager.h") ||                     \
                                  __has_include(                                \
                                      "services/AppInfo.h") ||                  \
                                      __has_include(                            \
                                          "data/LevelData.h") ||                \
                                          __has_include("scene/GameScene.h") || \
                                                        __has_include("app/ScriptRunner.h")
#error "a game header is on the engine's include path"
#endif

#ifdef BLOCKHOP_ASSET_DIR
#error "the engine is told the game's asset folder"
#endif

int main() {
  return 0;
}
