// Builds a scene from a name such as "title" or "play:3", so the headless
// runner can start anywhere in the game.
#pragma once

#include <string>

class AbstractScene;

// A new scene, or null with the reason in *error (unknown name, missing or
// bad number). Needs the kit initialised, since scenes load their assets.
AbstractScene* MakeSceneByName(const std::string& name, std::string* error);

// The same checks without making the scene (before the kit exists).
bool IsSceneName(const std::string& name, std::string* error);

// The hand-overs between the play scene and the screens, so neither includes
// the other's headers: defined beside GameMain and Result.
AbstractScene* MakeGameMain(int stage);
AbstractScene* MakeResult(int score);
