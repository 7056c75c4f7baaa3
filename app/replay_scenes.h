// The headless runner's --scene table: builds a scene from a name such as
// "title" or "play:3", so a run can start anywhere in the game. Only the
// runner and the tests link it; the game reaches its scenes by hand-over.
#pragma once

#include <cstddef>
#include <string>

class AbstractScene;

// A new scene, or null with the reason in *error (unknown name, missing or
// bad number). Needs the kit initialised, since scenes load their assets.
AbstractScene* MakeSceneByName(const std::string& name, std::string* error);

// The same checks without making the scene (before the kit exists).
bool IsSceneName(const std::string& name, std::string* error);

// Which of the game's scenes this is, for the runner's summaries: an index
// into kSceneKindNames, or -1 for a scene of no kind named there.
constexpr size_t kSceneKindCount = 7;
extern const char* const kSceneKindNames[kSceneKindCount];
int SceneKindOf(const AbstractScene& scene);
