// Streams the benchmarks make once with ffmpeg and keep between runs, and whole-file reads and
// writes for them.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace BenchStreams {

// $BENCH_DIR, else the folder given at build time, else $TMPDIR or /tmp.
inline std::string CacheFolder(const char *buildFolder = nullptr)
{
    const char *folder = std::getenv("BENCH_DIR");
    if (folder && *folder)
        return folder;
    if (buildFolder && *buildFolder)
        return buildFolder;
    folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : "/tmp";
}

inline bool ReadAll(const std::string &path, std::vector<uint8_t> &bytes)
{
    FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::fseek(file, 0, SEEK_END);
    bytes.resize(size_t(std::ftell(file)));
    std::fseek(file, 0, SEEK_SET);
    const bool whole = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    std::fclose(file);
    return whole;
}

inline bool WriteAll(const std::string &path, const std::vector<uint8_t> &bytes)
{
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool whole = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && whole;
}

// Writes the bytes to path unless the file holds them already: a run leaves the page cache as the
// last one did, without pages still being written back while it measures.
inline bool WriteIfChanged(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::vector<uint8_t> held;
    if (ReadAll(path, held) && held == bytes)
        return true;
    return WriteAll(path, bytes);
}

// Runs ffmpeg with the given arguments (inputs, codecs, muxer options) writing an MPEG-TS to path.
inline bool Ffmpeg(const std::string &arguments, const std::string &path)
{
    const std::string command =
        "ffmpeg -hide_banner -loglevel error -y " + arguments + " -f mpegts '" + path + "'";
    return std::system(command.c_str()) == 0;
}

// The stream's bytes: the cached file when it exists, else made by ffmpeg (through a temporary
// file, so that an interrupted run leaves no half stream behind).
inline bool MadeOnce(const std::string &path, const std::string &arguments, std::vector<uint8_t> &bytes)
{
    if (ReadAll(path, bytes) && !bytes.empty())
        return true;
    const std::string partial = path + ".part";
    if (!Ffmpeg(arguments, partial) || std::rename(partial.c_str(), path.c_str()) != 0)
        return false;
    return ReadAll(path, bytes);
}

} // namespace BenchStreams
