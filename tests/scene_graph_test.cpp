// Every hand-over between the screens, each driven by the input that
// triggers it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "play/game_main_scene.h"
#include "ranking/default_ranking.h"
#include "ranking/ranking_format.h"
#include "scene_driver.h"
#include "scratch_ranking.h"
#include "screens/draw_ranking.h"
#include "screens/end.h"
#include "screens/help.h"
#include "screens/input_ranking_scene.h"
#include "screens/result.h"
#include "screens/title.h"

namespace {

using namespace PadButton;

// One hand-over: from makes the starting scene, trigger plays the input, and isSuccessor judges
// the scene current afterwards. Scenes are made by a function, not stored, because they must not
// be built before the test has redirected the ranking file.
struct Edge {
    const char* name;
    std::function<AbstractScene*()> from;
    std::function<void(SceneDriver&)> trigger;
    std::function<bool(AbstractScene*)> isSuccessor;
};

// Gives a check for a scene of type T. A dynamic_cast of null yields null, so a program that has
// ended never counts as a match.
template <typename T>
std::function<bool(AbstractScene*)> Is() {
    return [](AbstractScene* s) { return dynamic_cast<T*>(s) != nullptr; };
}

// Chooses a menu entry counted from 0: after the waiting frames, one Down press per step, then A.
// Entry 2 takes two presses of Down and opens the ranking.
void TitleEntry(SceneDriver& d, int entry) {
    d.Idle(Title::kRepeatWait);
    for (int i = 0; i < entry; ++i) d.Press(Down);
    d.Press(A);
}

// The default ranking's fifth score is 1.
const int kFifth = DefaultRanking()[4].score;

// Checks the stage as well as the type, since a new game has to begin at stage 0.
std::function<bool(AbstractScene*)> IsFirstStage() {
    return [](AbstractScene* s) {
        auto* play = dynamic_cast<GameMain*>(s);
        return play && play->stage == 0;
    };
}

const Edge kEdges[] = {
    {"title play", [] { return new Title; }, [](SceneDriver& d) { TitleEntry(d, 0); }, IsFirstStage()},
    {"title A in its first update", [] { return new Title; }, [](SceneDriver& d) { d.Press(A); }, IsFirstStage()},
    {"title help", [] { return new Title; }, [](SceneDriver& d) { TitleEntry(d, 1); }, Is<Help>()},
    {"title ranking", [] { return new Title; }, [](SceneDriver& d) { TitleEntry(d, 2); }, Is<DrawRanking>()},
    {"title credits", [] { return new Title; }, [](SceneDriver& d) { TitleEntry(d, 3); }, Is<END>()},
    {"help A starts a game", [] { return new Help; }, [](SceneDriver& d) { d.Press(A); }, IsFirstStage()},
    {"help B to the title", [] { return new Help; }, [](SceneDriver& d) { d.Press(B); }, Is<Title>()},
    {"help A and B together: A wins", [] { return new Help; }, [](SceneDriver& d) { d.Frame({A, B}); },
     IsFirstStage()},
    {"result above the fifth to name entry", [] { return new Result(kFifth + 1); },
     [](SceneDriver& d) {
         // The result screen ignores A during its first 59 updates, so the press must be the 60th.
         d.Idle(59);
         d.Press(A);
     },
     [](AbstractScene* s) {
         // The score must travel with the hand-over, as name entry is what goes on to save it.
         auto* entry = dynamic_cast<InputRankingScene*>(s);
         return entry && entry->score == kFifth + 1;
     }},
    {"result equal to the fifth to the ranking", [] { return new Result(kFifth); },
     [](SceneDriver& d) {
         // Same wait as above; a score equal to the fifth does not beat it, so name entry is
         // skipped.
         d.Idle(59);
         d.Press(A);
     },
     Is<DrawRanking>()},
    {"name entry START", [] { return new InputRankingScene(9); },
     [](SceneDriver& d) {
         // Enters one letter first, so that START confirms a name that is not empty.
         d.Press(A);
         d.Press(Start);
     },
     Is<DrawRanking>()},
    {"name entry A on OK", [] { return new InputRankingScene(9); },
     [](SceneDriver& d) {
         d.Press(A);
         d.Press(Up);  // from A up to the digits' row, then right to OK
         for (int i = 0; i < 10; ++i) d.Press(Right);
         d.Press(A);
     },
     Is<DrawRanking>()},
    {"ranking A to the title", [] { return new DrawRanking; }, [](SceneDriver& d) { d.Press(A); }, Is<Title>()},
    {"credits end the program", [] { return new END; }, [](SceneDriver& d) { d.Idle(401); },
     [](AbstractScene* s) { return s == nullptr; }},
};

TEST(SceneGraph, EachTriggerHandsOverToItsSuccessor) {
    for (const Edge& edge : kEdges) {
        // Declared before the driver, so the ranking path is set before the scene is built and is
        // put back only after the driver has destroyed its last scene.
        ScratchRanking ranking;
        SceneDriver d(edge.from());
        // Kept only to compare addresses: the driver destroys this scene at the hand-over, so it
        // must not be used as an object afterwards.
        AbstractScene* first = d.scene();
        edge.trigger(d);
        EXPECT_NE(d.scene(), first) << edge.name;
        EXPECT_TRUE(edge.isSuccessor(d.scene())) << edge.name;
    }
}

// Follows one score through three screens: result, name entry, then the ranking display, with the
// saved file as the proof.
TEST(SceneGraph, ANameConfirmedOnTheKeyboardIsInTheRankingShownNext) {
    ScratchRanking ranking;
    SceneDriver d(new Result(kFifth + 1));
    d.Idle(59);
    d.Press(A);
    ASSERT_NE(d.As<InputRankingScene>(), nullptr);
    d.Press(A);      // "A"
    d.Press(Right);  // "B"
    d.Press(A);
    d.Press(Start);
    ASSERT_NE(d.As<DrawRanking>(), nullptr);
    // Reads the file itself rather than the scene, so the entry must have been written by the time
    // the ranking is shown.
    const ParsedRanking saved = ParseRanking(ranking.Read());
    bool found = false;
    // Name and score must match in the same entry; the name alone could belong to another one.
    for (const RankingEntry& e : saved.entries) found |= std::string(e.name) == "AB" && e.score == kFifth + 1;
    EXPECT_TRUE(found) << ranking.Read();
}

}  // namespace
