#include "app/later_pictures.h"

const std::vector<std::string>& PicturesLoadedAfterTheTitle() {
    static const std::vector<std::string> pictures = {
        // play
        "Resource/Images/Scene/game_main.png",
        "Resource/Images/cursor.png",
        "Resource/Images/Scene/Timer.png",
        "Resource/Images/Explosion.png",
        "Resource/Images/2-4a/アセット 6.png",
        "Resource/Images/TestCircle.png",
        // help
        "Resource/Images/gamepad.png",
        "Resource/Images/2-4a/Star.png",
        "Resource/Images/2-4a/bomb_normal.png",
        // result and credits
        "Resource/Images/Scene/clear.png",
        "Resource/Images/Scene/end.png",
    };
    return pictures;
}

const std::vector<std::string>& PicturesOfTheFirstScene() {
    static const std::vector<std::string> pictures = {"Resource/Images/Scene/title.png"};
    return pictures;
}
