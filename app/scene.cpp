/*
 * Frees a scene's font and, in the manager, deletes the old scene once its Update returns another
 * result.
 */
#include "app/scene.h"

#include "kit/kit.h"

AbstractScene::~AbstractScene() { ReleaseFont(font); }

SceneManager::~SceneManager() = default;

AbstractScene* SceneManager::Update() {
    AbstractScene* next = current->Update();
    if (next != current.get()) current.reset(next);
    return next;
}

void SceneManager::Draw() {
    if (current) current->Draw();
}
