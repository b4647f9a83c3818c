// INI dictionary: IniLoad of 1,000 and 64,000 lines of distinct keys ("keyN = N" in sections of
// 4,000), read from memory, the cost per line beside each row's time (per_line, in seconds).
#include "base/ini.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

struct tTextReader
{
    const std::string *text;
    size_t position;
};

// One line of the text per call, as the store's reader gives them; null at its end.
char *readLine(char *buffer, int room, void *context)
{
    auto *reader = static_cast<tTextReader *>(context);
    const std::string &text = *reader->text;
    if (reader->position >= text.size())
        return nullptr;
    int written = 0;
    while (written < room - 1 && reader->position < text.size()) {
        const char c = text[reader->position++];
        buffer[written++] = c;
        if (c == '\n')
            break;
    }
    buffer[written] = '\0';
    return buffer;
}

// The lines of the text: a section header before every 4,000 keys.
std::string keyLines(int keys, int *lines)
{
    std::string text;
    *lines = 0;
    for (int n = 0; n < keys; ++n) {
        if (n % 4000 == 0) {
            text += "[part " + std::to_string(n / 4000) + "]\n";
            ++*lines;
        }
        text += "key" + std::to_string(n) + " = " + std::to_string(n) + "\n";
        ++*lines;
    }
    return text;
}

void BM_IniLoad(benchmark::State &state)
{
    int lines = 0;
    const std::string text = keyLines(int(state.range(0)), &lines);
    for (auto _ : state) {
        tTextReader reader = {&text, 0};
        IniDict *dict = IniLoad(readLine, &reader, nullptr, INI_COMMENTS_BOTH);
        if (dict == nullptr) {
            state.SkipWithError("the text did not load");
            break;
        }
        benchmark::DoNotOptimize(dict->count);
        IniDictFree(dict);
    }
    state.counters["lines"] = lines;
    state.counters["per_line"] = benchmark::Counter(
        double(lines), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_IniLoad)->Arg(1000)->Arg(64000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
