// The five-place ranking as the file holds it; A returns to the title.
#pragma once

#include "app/scene.h"
#include "app/scene_files.h"

class DrawRanking final : public AbstractScene {
public:
    static const SceneFiles<DrawRanking> kFiles;

    DrawRanking();
    ~DrawRanking() override;
    AbstractScene* Update() override;
    void Draw() override;

    // A row's colour by its place: silver for first, black for 2..5, and
    // for any other place the colour of the row above.
    static unsigned int RowColour(int place, unsigned int rowAbove);

    int image = -1;
    int textFont = -1;
};
