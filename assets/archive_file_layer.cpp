// The kit's archive-aware file layer and the two archive settings. The game
// names its settings before KitInit; the layer reads them at every open.
#include "assets/archive_file_layer.h"

#include <cstring>
#include <memory>

#include "assets/archive_file_system.h"
#include "kit/files.h"
#include "kit/kit.h"

namespace kit {
namespace {

// The default key text is set inside the static's initializer, so it is in place before any caller
// can open an archive through this object.
assets::ArchiveFileSystem& ArchiveFiles() {
    static assets::ArchiveFileSystem* files = [] {
        auto* f = new assets::ArchiveFileSystem;  // lives as long as the process; loads may run at exit
        f->SetDefaultKeyText(PITAPITA_ARCHIVE_DEFAULT_KEY_TEXT);
        return f;
    }();
    return *files;
}

class ArchiveFileLayer final : public FileLayer {
public:
    bool ReadAll(const std::string& path, std::vector<uint8_t>* out, std::string* why) override {
        assets::ArchiveFileSystem& files = ArchiveFiles();
        const assets::FileHandle handle = files.Open(path);
        if (handle == assets::kNoFile) {
            *why = "no such file";
            return false;
        }
        kit::CountFileRead();
        const int64_t size = files.Size(handle);
        // Size gives -1 for a handle that holds no file, and that has to be caught before the cast
        // to size_t turns it into a huge length.
        bool ok = size >= 0;
        if (ok) {
            try {
                out->resize(size_t(size));
                // With an element size of 1 the result counts bytes, so a loose file that shrank
                // after Open gives a short count and fails; an empty file passes with 0 == 0.
                ok = files.Read(out->data(), 1, out->size(), handle) == size;
            } catch (const std::bad_alloc&) {
                // A size the allocator refuses becomes an ordinary read error, and the handle is
                // still closed below.
                ok = false;
            }
        }
        files.Close(handle);
        if (!ok) *why = "read error";
        return ok;
    }

    std::string Stamp(const std::string& path) override { return ArchiveFiles().Stamp(path); }
    void CloseUnused() override { ArchiveFiles().CloseUnusedArchives(); }
};

}  // namespace
}  // namespace kit

void assets::InstallArchiveFileLayer() {
    if (!dynamic_cast<kit::ArchiveFileLayer*>(&kit::CurrentFileLayer()))
        kit::InstallFileLayer(std::make_unique<kit::ArchiveFileLayer>());
}

int SetArchiveExtension(const char* extension) {
    size_t characters = 0;
    // Skips UTF-8 continuation bytes (10xxxxxx), so a three-byte character counts once. A null
    // pointer counts as 0 and ends up as "arc".
    for (const char* p = extension; p && *p; ++p)
        if ((uint8_t(*p) & 0xC0) != 0x80) ++characters;
    kit::ArchiveFiles().SetExtension(characters >= 1 && characters <= 63 ? extension : "arc");
    assets::InstallArchiveFileLayer();
    return 0;
}

int SetArchiveKey(const char* key) {
    // strnlen bounds the scan, so a key longer than the limit is cut there.
    if (!key)
        kit::ArchiveFiles().SetKeyText(std::nullopt);
    else
        kit::ArchiveFiles().SetKeyText(std::string(key, strnlen(key, assets::kMaxSetKeyTextBytes)));
    return 0;
}
