// The first screen and the hub: the title fades in over its music and a menu
// of four entries leads to play, help, the ranking or the credits.
#pragma once

#include "app/scene.h"
#include "app/scene_files.h"

class Title final : public AbstractScene {
public:
    Title();
    ~Title() override;
    AbstractScene* Update() override;
    void Draw() override;

    static const SceneFiles<Title> kFiles;

    static constexpr int kFadeUpdates = 100;
    static constexpr int kRepeatWait = 15;  // updates after a stick move in which no direction is read

    const char* menuTexts[4];
    int selected = 0;
    int menuFont = -1;
    int repeatWait = 0;
    int fadeCount = 0;

private:
    void MoveSelection(int step);
    AbstractScene* Chosen();
    bool confirming_ = false;  // in a browser: waiting a frame at a time for the confirmation sound
};
