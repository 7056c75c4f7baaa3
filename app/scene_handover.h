// The hand-overs between the play scene and the screens, so neither includes
// the other's headers: each is defined beside the scene it makes (GameMain,
// Result).
#pragma once

class AbstractScene;

AbstractScene* MakeGameMain(int stage);
AbstractScene* MakeResult(int score);
