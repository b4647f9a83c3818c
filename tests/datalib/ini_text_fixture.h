// INI text in memory for the dictionary tests: a line reader over a string that behaves like fgets
// (and notes the room it was offered on each call and each rewind), a writer that appends what it
// formats to a string, and dictionaries that free themselves.
#pragma once

#include "base/ini.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace IniText {

struct DictFree
{
    void operator()(IniDict *dict) const { IniDictFree(dict); }
};
using Dict = std::unique_ptr<IniDict, DictFree>;

struct TextInput
{
    std::string text;
    size_t position = 0;
    int calls = 0;
    std::vector<int> rooms = {};
    int restarts = 0;
};

// Stops after '\n' or when room - 1 characters are written; null at the end of the text.
inline char *readTextLine(char *buffer, int room, void *context)
{
    TextInput *input = static_cast<TextInput *>(context);
    ++input->calls;
    input->rooms.push_back(room);
    if (input->position >= input->text.size()) {
        return nullptr;
    }
    int written = 0;
    while (written < room - 1 && input->position < input->text.size()) {
        const char c = input->text[input->position++];
        buffer[written++] = c;
        if (c == '\n') {
            break;
        }
    }
    buffer[written] = '\0';
    return buffer;
}

// Back to the start of the text.
inline void restartText(void *context)
{
    TextInput *input = static_cast<TextInput *>(context);
    input->position = 0;
    ++input->restarts;
}

// Appends the formatted line (at most 1023 characters) to the std::string of the context.
inline int collectText(void *context, const char *format, ...)
{
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    static_cast<std::string *>(context)->append(text);
    return length;
}

// The dictionary of the text: every key, or those of filter, with both comment marks.
inline Dict parse(const std::string &text, const char *const *filter = nullptr)
{
    TextInput input;
    input.text = text;
    return Dict(IniLoad(readTextLine, &input, filter, INI_COMMENTS_BOTH));
}

inline std::string dump(const IniDict *dict)
{
    std::string text;
    IniDump(dict, collectText, &text);
    return text;
}

} // namespace IniText
