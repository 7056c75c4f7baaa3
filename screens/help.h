// Two pages of instructions: the rules (with a star that flies while X and Y
// are held) and the controls. A starts a game, B goes back to the title.
#pragma once

#include "app/scene.h"
#include "app/scene_files.h"
#include "screens/screen_draw.h"

class Help final : public AbstractScene {
public:
    static const SceneFiles<Help> kFiles;

    Help();
    ~Help() override;
    AbstractScene* Update() override;
    void Draw() override;

    static constexpr int kStarHomeX = 1600;
    static constexpr int kStarHomeY = 450;

    int page = 1;
    int starX = kStarHomeX, starY = kStarHomeY;
    int starDx = 1, starDy = 1;
    int headingFont = -1;
    int textFont = -1;
    int gamepadImage = -1;
    int starImage = -1;
    int bombImage = -1;

private:
    void FlyStar();
    void DrawRules();
    void DrawControls();
    void DrawBombLine(int y, const char* button, unsigned int colour, const char* buttonMeasure,
                      const char* sentence, const char* sentenceMeasure);
    // A button name's box at (x, y) with its shadow.
    ScreenBox ButtonNameBox(int x, int y, const char* name) const;
};
