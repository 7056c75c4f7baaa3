// The scene the program starts with.
#pragma once

class AbstractScene;
AbstractScene* MakeFirstScene();
