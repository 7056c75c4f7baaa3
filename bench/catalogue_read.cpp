// The English catalogue read by the browser's MoCatalogue, and a text looked
// up in it and through glibc's gettext as the desktop does (goals: well under
// a millisecond to read, well under a microsecond a lookup).
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "kit/text/language.h"
#include "kit/text/mo_catalogue.h"

namespace {

const std::string kFolder = PITAPITA_BINARY_DIR "/locale";
const std::string kKey = std::string("funwari-round\x04") + "せいげんじかんが　なくなったら　おしまい";

std::string Catalogue() {
    std::ifstream file(kFolder + "/en/LC_MESSAGES/pitapitabox.mo", std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void ReadCatalogue(benchmark::State& state) {
    const std::string bytes = Catalogue();
    std::string why;
    for (auto _ : state) {
        kit::MoCatalogue catalogue;
        if (!catalogue.Parse(bytes, &why)) {
            state.SkipWithError(("the English catalogue did not read: " + why).c_str());
            break;
        }
        benchmark::DoNotOptimize(catalogue.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(ReadCatalogue)->Unit(benchmark::kMicrosecond);

void LookUpInMoCatalogue(benchmark::State& state) {
    kit::MoCatalogue catalogue;
    std::string why;
    catalogue.Parse(Catalogue(), &why);
    for (auto _ : state) benchmark::DoNotOptimize(catalogue.Find(kKey));
}
BENCHMARK(LookUpInMoCatalogue);

void LookUpWithGettext(benchmark::State& state) {
    if (!kit::UseLanguage(kFolder, "en")) {
        state.SkipWithError("no English catalogue in the build");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(kit::TranslateText("funwari-round", "せいげんじかんが　なくなったら　おしまい"));
}
BENCHMARK(LookUpWithGettext);

}  // namespace

BENCHMARK_MAIN();
