// Every screen of the game is a scene. Lifecycle, in one place:
//  - A successor is constructed inside its predecessor's Update (it loads its
//    assets and usually starts its music while the old scene still exists).
//  - Update returns this (keep running), the successor, or null (end the program).
//  - The manager destroys the predecessor right after that Update returns.
//  - The successor is drawn once before its first Update, so Draw must cope with
//    the state the constructor leaves.
//  - Draw may not change game state.
#pragma once

#include <memory>

class AbstractScene {
public:
    AbstractScene() = default;
    AbstractScene(const AbstractScene&) = delete;
    AbstractScene& operator=(const AbstractScene&) = delete;
    // Releases font; each scene releases the rest of what it loaded.
    virtual ~AbstractScene();
    virtual AbstractScene* Update() = 0;
    virtual void Draw() = 0;

    int backgroundImage = -1;
    int bgm = -1;
    int cursorSe = -1;
    int enterSe = -1;
    int font = -1;
};

class SceneManager final : public AbstractScene {
public:
    explicit SceneManager(AbstractScene* first) : current(first) {}
    ~SceneManager() override;
    // Runs the current scene's Update; on a different result destroys the old
    // scene and makes the result current. Returns what the scene returned.
    AbstractScene* Update() override;
    void Draw() override;

    std::unique_ptr<AbstractScene> current;
};
