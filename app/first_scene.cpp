#include "app/first_scene.h"

#include "app/scene.h"
#include "kit/kit.h"

namespace {

// Stands in for the title until the screens land: a plain black frame.
class BlankScene final : public AbstractScene {
public:
    AbstractScene* Update() override { return this; }
    void Draw() override {}
};

}  // namespace

AbstractScene* MakeFirstScene() { return new BlankScene; }
