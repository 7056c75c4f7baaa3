/*
 * Returns a heap-allocated Title for the caller to take over.
 */
#include "app/first_scene.h"

#include "screens/title.h"

AbstractScene* MakeFirstScene() { return new Title; }
