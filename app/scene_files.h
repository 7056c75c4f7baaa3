// What a scene (or a part of one, such as the board) loads, written once: its
// constructor loads from the table, its destructor releases by it, and the
// preloader (later_pictures.cpp) decodes ahead from the same table, so a file
// added to a scene cannot be forgotten by the preloader.
#pragma once

#include <vector>

#include "kit/kit.h"

// As LoadImageTiles cuts a picture: count tiles of width x height, columns a row.
struct TileCut {
    int count, columns, rows, width, height;
};

template <typename Owner>
struct SceneFile {
    enum Kind { kPicture, kTiles, kSound, kFont };
    Kind kind;
    const char* path;
    int* (*handle)(Owner&);  // where the handle goes; for tiles the first of count
    // Pictures: the largest scale the owner draws it at, so the preloader can
    // keep one only drawn small small.
    double largestScale = 1.0;
    TileCut tiles{};
    // Instead of path: a file the player's language may replace (a picture
    // with words in it), asked when the file is loaded.
    const char* (*translatedPath)() = nullptr;

    const char* Path() const { return translatedPath ? translatedPath() : path; }
};

template <typename Owner>
using SceneFiles = std::vector<SceneFile<Owner>>;

// Loads each file in the table's order: pictures plainly, sounds with three
// plays at once, fonts with no edge.
template <typename Owner>
void LoadSceneFiles(Owner& owner, const SceneFiles<Owner>& files) {
    for (const SceneFile<Owner>& file : files) {
        int* handle = file.handle(owner);
        switch (file.kind) {
        case SceneFile<Owner>::kPicture: *handle = LoadImageFile(file.Path(), 0); break;
        case SceneFile<Owner>::kTiles:
            LoadImageTiles(file.Path(), file.tiles.count, file.tiles.columns, file.tiles.rows, file.tiles.width,
                           file.tiles.height, handle, 0, 0, 0);
            break;
        case SceneFile<Owner>::kSound: *handle = LoadSoundFile(file.Path(), 3, -1); break;
        case SceneFile<Owner>::kFont: *handle = LoadFontFile(file.Path(), 0); break;
        }
    }
}

// Releases every handle the table loaded and leaves -1 behind, so the scene
// base's own release of its font finds nothing left to do. Music is stopped
// by the scene before: an effect released here still plays to its end.
template <typename Owner>
void ReleaseSceneFiles(Owner& owner, const SceneFiles<Owner>& files) {
    for (const SceneFile<Owner>& file : files) {
        int* handle = file.handle(owner);
        const int count = file.kind == SceneFile<Owner>::kTiles ? file.tiles.count : 1;
        for (int i = 0; i < count; ++i) {
            switch (file.kind) {
            case SceneFile<Owner>::kPicture:
            case SceneFile<Owner>::kTiles: ReleaseImage(handle[i]); break;
            case SceneFile<Owner>::kSound: ReleaseSound(handle[i]); break;
            case SceneFile<Owner>::kFont: ReleaseFont(handle[i]); break;
            }
            handle[i] = -1;
        }
    }
}
