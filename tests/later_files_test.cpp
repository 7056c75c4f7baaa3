// The preloader's lists come from the scenes' own tables: once they are
// preloaded, no scene after the title decodes or parses a file of its own
// when it is made, so none can load a file its table leaves out.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/later_pictures.h"
#include "app/scene.h"
#include "assets/font_text.h"
#include "game_data_dir.h"
#include "kit/pictures/decoded_pictures.h"
#include "kit/pictures/picture_preloader.h"
#include "kit/sound/sound.h"
#include "play/game_main_scene.h"
#include "scratch_ranking.h"
#include "screens/draw_ranking.h"
#include "screens/end.h"
#include "screens/help.h"
#include "screens/input_ranking_scene.h"
#include "screens/result.h"
#include "screens/title.h"

namespace {

TEST(LaterFiles, ScenesAfterTheTitleFindEveryFileTheyLoadPreloaded) {
    ScratchRanking ranking;
    InGameData data;
    ASSERT_TRUE(data.entered());
    auto title = std::make_unique<Title>();
    kit::PreloadPictures(PicturesLoadedAfterTheTitle());
    kit::PreloadSounds(SoundsLoadedAfterTheTitle());
    kit::PreloadFonts(FontsLoadedAfterTheTitle());
    kit::WaitForPreloadedPictures();
    kit::WaitForPreloadedSounds();

    const struct {
        const char* name;
        std::function<AbstractScene*()> make;
    } scenes[] = {
        {"play, stage 0", [] { return new GameMain(0); }},
        {"play, stage 7", [] { return new GameMain(7); }},
        {"help", [] { return new Help; }},
        {"result", [] { return new Result(3); }},
        {"name entry", [] { return new InputRankingScene(3); }},
        {"ranking", [] { return new DrawRanking; }},
        {"credits", [] { return new END; }},
    };
    for (const auto& scene : scenes) {
        const size_t pictureBytes = kit::DecodedPictureBytes();
        const size_t sounds = kit::SoundFilesDecoded();
        const size_t fonts = kit::FontFilesParsed();
        std::unique_ptr<AbstractScene> made(scene.make());
        EXPECT_EQ(kit::DecodedPictureBytes(), pictureBytes) << scene.name << " decoded a picture";
        EXPECT_EQ(kit::SoundFilesDecoded(), sounds) << scene.name << " decoded a sound";
        EXPECT_EQ(kit::FontFilesParsed(), fonts) << scene.name << " parsed a font";
    }
    title.reset();
}

}  // namespace
