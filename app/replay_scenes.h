// The headless runner's --scene table: builds a scene from a name such as
// "title" or "play:3", so a run can start anywhere in the game. Only the
// runner and the tests link it; the game reaches its scenes by hand-over.
#pragma once

#include <string>

class AbstractScene;

// A new scene, or null with the reason in *error (unknown name, missing or
// bad number). Needs the kit initialised, since scenes load their assets.
AbstractScene* MakeSceneByName(const std::string& name, std::string* error);

// The same checks without making the scene (before the kit exists).
bool IsSceneName(const std::string& name, std::string* error);
