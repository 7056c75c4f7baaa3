// The file layer that lets a resource archive stand in for a folder of loose
// files, with kit.h's two archive settings.
#pragma once

namespace assets {

// Makes the archive-aware layer the kit's file layer, once (later calls do
// nothing). The program calls it before KitInit; SetArchiveExtension does
// too, so that setting takes effect whenever it is made.
void InstallArchiveFileLayer();

}  // namespace assets
