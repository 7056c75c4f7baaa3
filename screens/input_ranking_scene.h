// Name entry for a score that earned a place: an on-screen keyboard of
// letters and digits with an OK key, and the keyboard's own typing; the name
// is at most nine bytes of Shift-JIS.
#pragma once

#include <string>

#include "app/scene.h"
#include "app/scene_files.h"

class InputRankingScene final : public AbstractScene {
public:
    static const SceneFiles<InputRankingScene> kFiles;

    explicit InputRankingScene(int score);
    ~InputRankingScene() override;
    AbstractScene* Update() override;
    void Draw() override;

    static constexpr int kOkColumn = 11;
    static constexpr int kOkRow = 4;
    static constexpr size_t kNameMax = 9;

    bool OnOk() const { return column == kOkColumn && row == kOkRow; }

    const int score;
    bool stickXArmed = true;
    bool stickYArmed = true;
    std::string name;
    int column = 0;
    int row = 0;
    char letters[5][14] = {
        "ABCDEFGHIJKLM", "NOPQRSTUVWXYZ", "abcdefghijklm", "nopqrstuvwxyz", "0123456789",
    };
    int image = -1;
    int textFont = -1;

    // What the keyboard typed (UTF-8, '\b' deleting): a character the ranking
    // file can keep and the font draws is added while it fits whole.
    void Type(const char* utf8);

private:
    void DeleteLast();
    void MoveUp();
    void MoveDown();
    void MoveRight();
    void MoveLeft();
    // Registers the name; START also plays the enter sound, A on OK does not.
    AbstractScene* Confirm(bool withSound);
};
