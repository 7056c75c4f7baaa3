// The credits: the page fades in over 300 updates and the 401st update ends
// the program. No input is read.
#pragma once

#include "app/scene.h"
#include "app/scene_files.h"

class END final : public AbstractScene {
public:
    static const SceneFiles<END> kFiles;

    END();
    ~END() override;
    AbstractScene* Update() override;
    void Draw() override;

    static constexpr int kFadeUpdates = 300;
    static constexpr int kLastUpdate = 400;

    int textFont = -1;
    int thanksFont = -1;
    int frameCount = 0;
    int fadeCount = 0;
};
