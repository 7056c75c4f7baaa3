#include "app/later_pictures.h"

#include "play/block.h"
#include "play/board_layout.h"
#include "screens/shift_jis.h"

const std::vector<kit::PictureToPreload>& PicturesLoadedAfterTheTitle() {
    // Made on the first call, after the language is chosen. The scales are
    // those of the scenes' Draw; a drawing larger than given still works,
    // after decoding the picture again in its frame.
    static const std::vector<kit::PictureToPreload> pictures = {
        // play
        {TranslatedPath("file", "Resource/Images/Scene/game_main.png")},
        {"Resource/Images/cursor.png", 0.1},
        {"Resource/Images/Scene/Timer.png", 0.27},
        {"Resource/Images/Explosion.png", 0.25},
        {"Resource/Images/2-4a/アセット 6.png", 0.25},
        {"Resource/Images/TestCircle.png"},
        // cut as the board and the stage cut it: one row of 90-pixel tiles
        {"Resource/Images/2-4a/block.png", 1.0, {TileCount, TileCount, TilePitch, TilePitch, TilePitch, TilePitch}},
        // help
        {"Resource/Images/gamepad.png"},
        {"Resource/Images/2-4a/Star.png"},
        {"Resource/Images/2-4a/bomb_normal.png"},
        // result and credits
        {TranslatedPath("file", "Resource/Images/Scene/clear.png")},
        {"Resource/Images/Scene/end.png"},
    };
    return pictures;
}

const std::vector<kit::PictureToPreload>& PicturesOfTheFirstScene() {
    static const std::vector<kit::PictureToPreload> pictures = {{"Resource/Images/Scene/title.png"}};
    return pictures;
}

const std::vector<std::string>& SoundsLoadedAfterTheTitle() {
    static const std::vector<std::string> sounds = {
        // help, and result after each stage
        "Resource/Sounds/BGM/Result.mp3",
        "Resource/Sounds/SE/cursor_move.mp3",
        // play
        "Resource/Sounds/BGM/GameMain.mp3",
        "Resource/Sounds/SE/Bomb2.mp3",
        // credits
        "Resource/Sounds/BGM/End.mp3",
    };
    return sounds;
}

const std::vector<std::string>& FontsLoadedAfterTheTitle() {
    static const std::vector<std::string> fonts = {
        "Resource/Fonts/funwari-round.dft",        // help, name entry, ranking, credits
        "Resource/Fonts/funwari-round_title.dft",  // play
    };
    return fonts;
}
