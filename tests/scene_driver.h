// Runs scenes as the frame loop does, without the loop: each frame takes a pad
// snapshot of the given buttons and stick, then runs the current scene's
// Update and hands over to what it returns.
#pragma once

#include <cstring>
#include <initializer_list>
#include <memory>

#include "app/pad_state.h"
#include "app/scene.h"

class SceneDriver {
public:
    explicit SceneDriver(AbstractScene* first) : scene_(first) { PadState = PadStateData{}; }

    // One frame; returns the scene current afterwards (null once the program ended).
    AbstractScene* Frame(std::initializer_list<int> held = {}, int stickX = 0, int stickY = 0) {
        if (!scene_) return nullptr;
        std::memcpy(PadState.prev, PadState.now, sizeof PadState.now);
        std::memset(PadState.now, 0, sizeof PadState.now);
        for (int button : held) PadState.now[button] = 1;
        PadState.stickX = static_cast<int16_t>(stickX);
        PadState.stickY = static_cast<int16_t>(stickY);
        AbstractScene* next = scene_->Update();
        if (next != scene_.get()) scene_.reset(next);
        return next;
    }
    // A press: the button down for one frame, then up for one (run by the
    // successor when the press handed over).
    AbstractScene* Press(int button) {
        if (Frame({button})) Frame();
        return scene_.get();
    }
    void Idle(int frames) {
        for (int i = 0; i < frames; ++i) Frame();
    }

    AbstractScene* scene() const { return scene_.get(); }
    template <typename T>
    T* As() const {
        return dynamic_cast<T*>(scene_.get());
    }

private:
    std::unique_ptr<AbstractScene> scene_;
};
