/*
 * Gathers the scenes' file tables into lists for the preloaders. Add walks one scene's table,
 * drops what the title already loads and sorts the rest into pictures, sounds and fonts without
 * repeating a path. LaterFiles does this for the scenes in turn, once, and the public functions
 * hand out references into its result. The title's own pictures are a separate list, so asking for
 * them does not gather the other tables.
 */
#include "app/later_pictures.h"

#include <algorithm>

#include "app/scene_files.h"
#include "play/board.h"
#include "play/game_main_scene.h"
#include "screens/draw_ranking.h"
#include "screens/end.h"
#include "screens/help.h"
#include "screens/input_ranking_scene.h"
#include "screens/result.h"
#include "screens/title.h"

namespace {

// Within each list a path stands once, at the place of the first scene that needs it.
struct Later {
    std::vector<kit::PictureToPreload> pictures;
    std::vector<std::string> sounds;
    std::vector<std::string> fonts;
};

// A template because every scene's table has its own SceneFile type. Full paths are compared, so
// tables of different scenes can be matched.
template <typename Owner>
bool LoadedBy(const SceneFiles<Owner>& files, const std::string& path) {
    return std::any_of(files.begin(), files.end(), [&](const SceneFile<Owner>& file) { return file.Path() == path; });
}

// A linear search instead of a set, since the order of first use has to be kept.
void AddOnce(std::vector<std::string>* paths, const std::string& path) {
    if (std::find(paths->begin(), paths->end(), path) == paths->end()) paths->push_back(path);
}

// A file the title loads is decoded by then and left out; a picture met
// twice keeps the larger scale.
template <typename Owner>
void Add(Later* later, const SceneFiles<Owner>& files) {
    for (const SceneFile<Owner>& file : files) {
        const std::string path = file.Path();
        if (LoadedBy(Title::kFiles, path)) continue;
        switch (file.kind) {
        case SceneFile<Owner>::kPicture:
        case SceneFile<Owner>::kTiles: {
            auto known = std::find_if(later->pictures.begin(), later->pictures.end(),
                                      [&](const kit::PictureToPreload& p) { return p.path == path; });
            // Drawn at 0.5 in one scene and at 1.0 in another, the picture is kept at 1.0, large
            // enough for both. Only the scale is merged: place and tile cut stay those of the
            // first entry.
            if (known != later->pictures.end()) {
                known->largestScale = std::max(known->largestScale, file.largestScale);
                break;
            }
            kit::PictureToPreload picture{path, file.largestScale};
            // As LoadImageTiles lays the cut out: stride the tile size.
            if (file.kind == SceneFile<Owner>::kTiles)
                picture.tiles = {file.tiles.count, file.tiles.columns, file.tiles.width,
                                 file.tiles.height, file.tiles.width,   file.tiles.height};
            later->pictures.push_back(std::move(picture));
            break;
        }
        case SceneFile<Owner>::kSound: AddOnce(&later->sounds, path); break;
        case SceneFile<Owner>::kFont: AddOnce(&later->fonts, path); break;
        }
    }
}

// In the order a player meets the scenes; made on the first call, after the
// language is chosen.
const Later& LaterFiles() {
    // Built on the first call and constant afterwards, so the references handed out stay valid
    // until the program exits. A call made before the language is chosen would fix the paths too
    // early.
    static const Later later = [] {
        Later l;
        Add(&l, GameMain::kCursorFiles);
        Add(&l, GameMain::kBombFiles);
        Add(&l, Board::kFiles);
        Add(&l, GameMain::kFiles);
        Add(&l, Help::kFiles);
        Add(&l, Result::kFiles);
        Add(&l, InputRankingScene::kFiles);
        Add(&l, DrawRanking::kFiles);
        Add(&l, END::kFiles);
        return l;
    }();
    return later;
}

}  // namespace

const std::vector<kit::PictureToPreload>& PicturesLoadedAfterTheTitle() { return LaterFiles().pictures; }

const std::vector<kit::PictureToPreload>& PicturesOfTheFirstScene() {
    static const std::vector<kit::PictureToPreload> pictures = [] {
        std::vector<kit::PictureToPreload> p;
        // Only plain picture entries are taken; the table's other kinds are passed over.
        for (const SceneFile<Title>& file : Title::kFiles)
            if (file.kind == SceneFile<Title>::kPicture) p.push_back({file.Path(), file.largestScale});
        return p;
    }();
    return pictures;
}

const std::vector<std::string>& SoundsLoadedAfterTheTitle() { return LaterFiles().sounds; }

const std::vector<std::string>& FontsLoadedAfterTheTitle() { return LaterFiles().fonts; }
