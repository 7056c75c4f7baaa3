/*
 * Turns names such as "play:3" into scenes, and scenes into kind numbers for the summaries. Names
 * go through Lookup, which splits them and checks them against one table; IsSceneName stops there,
 * while MakeSceneByName goes on to call the entry's make, so both refuse the same names for the
 * same reasons. SceneKindOf does not use that table but asks for the scene's dynamic type.
 */
#include "app/replay_scenes.h"

#include <cerrno>
#include <cstdlib>
#include <functional>

#include "app/first_scene.h"
#include "app/scene.h"
#include "app/scene_handover.h"
#include "play/game_main_scene.h"
#include "play/stage_patterns.h"
#include "screens/draw_ranking.h"
#include "screens/end.h"
#include "screens/help.h"
#include "screens/input_ranking_scene.h"
#include "screens/result.h"
#include "screens/title.h"

namespace {

struct SceneEntry {
    const char* name;
    bool takesNumber;  // written "name:N"
    std::function<AbstractScene*(int number)> make;
    // Both default limits fit a 32-bit int, so a number that passes the range check survives the
    // cast in Lookup. They are not looked at for entries without a number.
    long low = -1000000000;  // the numbers it takes
    long high = 1000000000;
};

// Every scene the runner can start in, by the name its options use; a scene
// left out here can be reached only by playing up to it.
const SceneEntry kScenes[] = {
    {"start", false, [](int) { return MakeFirstScene(); }},
    {"title", false, [](int) -> AbstractScene* { return new Title; }},
    {"help", false, [](int) -> AbstractScene* { return new Help; }},
    {"play", true, [](int stage) -> AbstractScene* { return MakeGameMain(stage); }, 0, StageCount - 1},
    {"result", true, [](int score) -> AbstractScene* { return new Result(score); }},
    {"name", true, [](int score) -> AbstractScene* { return new InputRankingScene(score); }},
    {"ranking", false, [](int) -> AbstractScene* { return new DrawRanking; }},
    {"end", false, [](int) -> AbstractScene* { return new END; }},
};

// Splits at the first colon, so "play:3" gives the key "play" and the argument "3". *number is
// written only on success, and the result points into the static table, so nobody frees it.
const SceneEntry* Lookup(const std::string& name, int* number, std::string* error) {
    std::string key = name, argument;
    size_t colon = name.find(':');
    if (colon != std::string::npos) {
        key = name.substr(0, colon);
        argument = name.substr(colon + 1);
    }
    for (const SceneEntry& entry : kScenes) {
        if (key != entry.name) continue;
        if (!entry.takesNumber) {
            // Tests the colon rather than the argument, so "title:" is refused as well as
            // "title:1".
            if (colon != std::string::npos) {
                *error = "scene " + key + " takes no number";
                return nullptr;
            }
            *number = 0;
            return &entry;
        }
        char* end = nullptr;
        errno = 0;
        long value = std::strtol(argument.c_str(), &end, 10);
        // The empty test is needed for "play" and "play:": strtol would return 0 with end at the
        // terminator, and they would pass as stage 0.
        if (argument.empty() || *end != '\0' || errno == ERANGE) {
            *error = "scene " + key + " needs a number, as in " + key + ":1";
            return nullptr;
        }
        if (value < entry.low || value > entry.high) {
            *error = "scene " + key + " takes a number from " + std::to_string(entry.low) + " to " +
                     std::to_string(entry.high);
            return nullptr;
        }
        *number = static_cast<int>(value);
        return &entry;
    }
    *error = "no scene called " + key + " (known:";
    // Built from the table, so a new entry shows up in the message by itself.
    for (const SceneEntry& entry : kScenes) *error += std::string(" ") + entry.name + (entry.takesNumber ? ":N" : "");
    *error += ")";
    return nullptr;
}

}  // namespace

bool IsSceneName(const std::string& name, std::string* error) {
    int number;
    return Lookup(name, &number, error) != nullptr;
}

AbstractScene* MakeSceneByName(const std::string& name, std::string* error) {
    int number;
    const SceneEntry* entry = Lookup(name, &number, error);
    // Nothing is constructed unless the whole name has passed.
    return entry ? entry->make(number) : nullptr;
}

const char* const kSceneKindNames[kSceneKindCount] = {"title",      "help",    "play",   "result",
                                                      "name entry", "ranking", "credits"};

// The numbers returned have to follow the order of kSceneKindNames. HandleWatch uses them as
// indexes into its counts and takes 0 for the title, so reordering means changing all three; -1 is
// left uncounted there.
int SceneKindOf(const AbstractScene& scene) {
    if (dynamic_cast<const Title*>(&scene)) return 0;
    if (dynamic_cast<const Help*>(&scene)) return 1;
    if (dynamic_cast<const GameMain*>(&scene)) return 2;
    if (dynamic_cast<const Result*>(&scene)) return 3;
    if (dynamic_cast<const InputRankingScene*>(&scene)) return 4;
    if (dynamic_cast<const DrawRanking*>(&scene)) return 5;
    if (dynamic_cast<const END*>(&scene)) return 6;
    return -1;
}
