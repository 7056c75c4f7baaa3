// The score after a game. From its 60th update A leads to the name entry
// when the score beats the fifth ranking entry, else to the ranking.
#pragma once

#include "app/scene.h"
#include "app/scene_files.h"

class Result final : public AbstractScene {
public:
    static const SceneFiles<Result> kFiles;

    explicit Result(int score);
    ~Result() override;
    AbstractScene* Update() override;
    void Draw() override;

    static constexpr int kWaitUpdates = 60;

    const int score;
    int waitCount = 0;
};
