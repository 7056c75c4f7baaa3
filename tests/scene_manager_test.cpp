/*
 * Checks the order in which the scene manager creates, updates, draws and destroys scenes. A
 * scripted scene writes each of its calls to a shared log, and the tests compare that log with the
 * expected order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/scene.h"

namespace {

// Outlives the single test, so each test clears it before it makes its first scene.
std::vector<std::string> events;

class ScriptedScene final : public AbstractScene {
public:
    ScriptedScene(std::string name, int successorAfter) : name_(std::move(name)), successorAfter_(successorAfter) {
        events.push_back("construct " + name_);
    }
    ~ScriptedScene() override { events.push_back("destroy " + name_); }
    AbstractScene* Update() override {
        events.push_back("update " + name_);
        // Counts down before comparing: with 2, the first update leaves 1 and returns this, and
        // the second reaches 0 and returns the successor. The successor starts at -1 and so keeps
        // returning itself in a short test.
        if (--successorAfter_ == 0) return new ScriptedScene(name_ + "'", -1);
        if (successorAfter_ == -100) return nullptr;
        return this;
    }
    void Draw() override { events.push_back("draw " + name_); }

private:
    std::string name_;
    int successorAfter_;
};

TEST(SceneManager, SuccessorIsConstructedBeforeThePredecessorIsDestroyed) {
    events.clear();
    SceneManager manager(new ScriptedScene("a", 2));
    AbstractScene* first = manager.current.get();
    EXPECT_EQ(manager.Update(), first);  // returning this replaces nothing
    AbstractScene* next = manager.Update();
    EXPECT_NE(next, first);
    EXPECT_EQ(manager.current.get(), next);
    manager.Draw();
    EXPECT_EQ(events, (std::vector<std::string>{"construct a", "update a", "update a", "construct a'",
                                                "destroy a", "draw a'"}));
}

TEST(SceneManager, NullDestroysTheCurrentScene) {
    events.clear();
    // -99 becomes -100 in the first update, the value at which the scene returns null.
    SceneManager manager(new ScriptedScene("z", -99));
    EXPECT_EQ(manager.Update(), nullptr);
    EXPECT_EQ(manager.current, nullptr);
    EXPECT_EQ(events.back(), "destroy z");
}

}  // namespace
