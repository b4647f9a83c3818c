/*
 * Pins down how INI text is parsed line by line, gathered into an ordered dictionary, read through
 * typed getters and written out again. Texts reach IniLoad through a reader callback that is asked
 * for one piece at a time, and the resulting dictionary sits in a Dict holder for the rest of the
 * test. The dump tests close the circle by loading the written text again and comparing the
 * answers. Sections and keys share one list of entries: a section is an entry named by its bare
 * name with a null value, and a key is stored as "section:key".
 */
#include "base/ini.h"
#include "ini_text_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using IniText::Dict;
using IniText::dump;
using IniText::readTextLine;
using IniText::TextInput;

// Reader over a list of answers given as they are, to feed empty answers.
struct AnswerInput
{
    // The pieces to hand out, in order. An empty string here is a real answer, unlike the end of
    // the list.
    std::vector<std::string> answers;
    // Index of the answer to give next. It moves forward only, so one AnswerInput serves a single
    // load.
    size_t next = 0;
};

// Copies the next answer into the buffer and returns the buffer, or returns null once the list is
// used up, which is the end of input. The copy is cut to room - 1 characters and terminated, so a
// long answer cannot overrun the room.
char *readAnswer(char *buffer, int room, void *context)
{
    AnswerInput *input = static_cast<AnswerInput *>(context);
    if (input->next >= input->answers.size()) {
        return nullptr;
    }
    std::snprintf(buffer, size_t(room), "%s", input->answers[input->next++].c_str());
    return buffer;
}

// Loads a dictionary from a text in memory. The reader's state lives in this call's frame, which
// works because IniLoad does all its reading before it returns. The result is a raw pointer:
// callers put it in a Dict, or compare it with null directly where the load has to fail.
IniDict *load(const std::string &text, int mode = INI_COMMENTS_BOTH, const char *const *filter = nullptr)
{
    TextInput input;
    input.text = text;
    return IniLoad(readTextLine, &input, filter, mode);
}

// A text of keys distinct keys spread over sections of 4000, "[part P]" and "keyN = N"; then every
// seventh key again with the value "again N" (in its own section, opened once more), and the first
// key of each section spelt in capitals with the value "upper".
std::string manyKeys(int keys)
{
    std::string text;
    for (int n = 0; n < keys; ++n) {
        // Integer division puts keys 0 to 3999 in part 0, and key 4000 opens part 1.
        if (n % 4000 == 0) {
            text += "[part " + std::to_string(n / 4000) + "]\n";
        }
        text += "key" + std::to_string(n) + " = " + std::to_string(n) + "\n";
    }
    // The header is in capitals on purpose: "[PART 0]" must lead back to "[part 0]" for "key7 =
    // again 7" to replace the earlier value instead of adding an entry.
    for (int n = 0; n < keys; n += 7) {
        text += "[PART " + std::to_string(n / 4000) + "]\nkey" + std::to_string(n) + " = again " +
                std::to_string(n) + "\n";
    }
    // This pass has to come last. Keys such as 0 and 28000 are multiples of both 7 and 4000, and
    // the later line decides their value.
    for (int n = 0; n < keys; n += 4000) {
        text += "[part " + std::to_string(n / 4000) + "]\nKEY" + std::to_string(n) + " = upper\n";
    }
    return text;
}

// The value that manyKeys gives key n.
std::string manyKeysValue(int n)
{
    // Tested before the multiple of 7, in step with the order of the passes in manyKeys: 28000
    // satisfies both and ends as "upper".
    if (n % 4000 == 0) {
        return "upper";
    }
    return n % 7 == 0 ? "again " + std::to_string(n) : std::to_string(n);
}

// The microseconds per line of the fastest of three loads of the text.
double bestMicrosecondsPerLine(const std::string &text)
{
    // Counts headers and repeated keys as well as first keys, since each is a line the loader must
    // handle. For manyKeys(1000) that is 1000 keys, 1 header, 2 * 143 lines of repeats and 2 lines
    // for the capitals, 1289 in all.
    const double lines = double(std::count(text.begin(), text.end(), '\n'));
    double best = 0;
    for (int round = 0; round < 3; ++round) {
        const auto start = std::chrono::steady_clock::now();
        Dict dict(load(text));
        // The clock is read while the dictionary is still alive, so the time to free it is not
        // part of the measurement.
        const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        EXPECT_NE(dict, nullptr);
        // The first round sets the value outright, because the initial 0 would win every
        // comparison.
        best = round == 0 ? took.count() : std::min(best, took.count());
    }
    return best / lines;
}

} // namespace

TEST(IniParseLine, ClassifiesLinesByCommentMode)
{
    struct Case
    {
        const char *line;
        int mode;
        int kind;
        const char *key;
        const char *value;
    };
    // A comment mark counts only in a mode that knows it; otherwise it is ordinary text. So ";
    // note" is a comment in one mode and an error in another, having no '=', while "#k = v" can
    // yield the key "#k". Quotes protect both marks in every mode tried here, and blanks just
    // inside the quotes are still stripped. The last row has a well-formed line but a mode outside
    // the range, which alone makes it an error.
    const Case cases[] = {
        {"Name = Foo ; note", INI_COMMENTS_BOTH, INI_LINE_VALUE, "name", "Foo"},
        {"Name = Foo ; note", INI_COMMENTS_NONE, INI_LINE_VALUE, "name", "Foo ; note"},
        {"Name = Foo ; note", INI_COMMENTS_HASH, INI_LINE_VALUE, "name", "Foo ; note"},
        {"Name = Foo # note", INI_COMMENTS_HASH, INI_LINE_VALUE, "name", "Foo"},
        {"Name = Foo # note", INI_COMMENTS_SEMICOLON, INI_LINE_VALUE, "name", "Foo # note"},
        {"KEY=MiXed Case", INI_COMMENTS_BOTH, INI_LINE_VALUE, "key", "MiXed Case"},
        {"\tk  =  a = b  ", INI_COMMENTS_BOTH, INI_LINE_VALUE, "k", "a = b"},
        {"Title = \"a;b#c\"", INI_COMMENTS_BOTH, INI_LINE_VALUE, "title", "a;b#c"},
        {"Title = \"a;b#c\"", INI_COMMENTS_HASH, INI_LINE_VALUE, "title", "a;b#c"},
        {"Title = \"a;b#c\"", INI_COMMENTS_SEMICOLON, INI_LINE_VALUE, "title", "a;b#c"},
        {"Title = ' x;y '", INI_COMMENTS_BOTH, INI_LINE_VALUE, "title", "x;y"},
        {"key = ''", INI_COMMENTS_BOTH, INI_LINE_VALUE, "key", ""},
        {"key = \"\"", INI_COMMENTS_BOTH, INI_LINE_VALUE, "key", ""},
        {"key =", INI_COMMENTS_BOTH, INI_LINE_VALUE, "key", ""},
        {"key =", INI_COMMENTS_NONE, INI_LINE_VALUE, "key", ""},
        {"key = ;x", INI_COMMENTS_BOTH, INI_LINE_VALUE, "key", ""},
        {"key = #x", INI_COMMENTS_HASH, INI_LINE_VALUE, "key", ""},
        {"key = ;x", INI_COMMENTS_SEMICOLON, INI_LINE_VALUE, "key", ""},
        {"key = ;x", INI_COMMENTS_HASH, INI_LINE_VALUE, "key", ";x"},
        {"Name = \xC0\xE1\xE2", INI_COMMENTS_BOTH, INI_LINE_VALUE, "name", "\xC0\xE1\xE2"},
        {"key", INI_COMMENTS_BOTH, INI_LINE_ERROR, "", ""},
        {"= value", INI_COMMENTS_BOTH, INI_LINE_ERROR, "", ""},
        {"   \t ", INI_COMMENTS_BOTH, INI_LINE_EMPTY, "", ""},
        {"; note", INI_COMMENTS_BOTH, INI_LINE_COMMENT, "", ""},
        {"# note", INI_COMMENTS_BOTH, INI_LINE_COMMENT, "", ""},
        {"# note", INI_COMMENTS_HASH, INI_LINE_COMMENT, "", ""},
        {"; note", INI_COMMENTS_SEMICOLON, INI_LINE_COMMENT, "", ""},
        {"; note", INI_COMMENTS_NONE, INI_LINE_ERROR, "", ""},
        {"; note", INI_COMMENTS_HASH, INI_LINE_ERROR, "", ""},
        {"# note", INI_COMMENTS_SEMICOLON, INI_LINE_ERROR, "", ""},
        {"#k = v", INI_COMMENTS_SEMICOLON, INI_LINE_VALUE, "#k", "v"},
        {"key = v", 4, INI_LINE_ERROR, "", ""},
    };
    for (const Case &c : cases) {
        // Starts with a known name so that the check below can tell that a value, comment, empty
        // or bad line leaves the current section alone.
        char section[INI_TEXT_SIZE] = "current";
        char key[INI_TEXT_SIZE] = "";
        char value[INI_TEXT_SIZE] = "";
        SCOPED_TRACE(std::string(c.line) + " in mode " + std::to_string(c.mode));
        ASSERT_EQ(IniParseLine(c.line, c.mode, section, key, value), c.kind);
        EXPECT_STREQ(section, "current");
        // For the other kinds the key and value columns of the table are mere fillers and are not
        // compared.
        if (c.kind == INI_LINE_VALUE) {
            EXPECT_STREQ(key, c.key);
            EXPECT_STREQ(value, c.value);
        }
    }
}

TEST(IniParseLine, SectionNamesAreStrippedAndLowerCased)
{
    struct Case
    {
        const char *line;
        const char *section;
    };
    // The name ends at the first ']', so "[a]b]" gives "a" and the rest is ignored. Brackets with
    // nothing or just blanks between them still open a section, the one with the empty name.
    const Case cases[] = {
        {"[ Plan ]", "plan"}, {"[SAT]", "sat"}, {"[]", ""}, {"[  ]", ""}, {"[a]b]", "a"}, {"  [0]  ", "0"},
    };
    for (const Case &c : cases) {
        // A non-empty start value makes the rows that expect "" meaningful: the parser must really
        // have overwritten it.
        char section[INI_TEXT_SIZE] = "previous";
        char key[INI_TEXT_SIZE];
        char value[INI_TEXT_SIZE];
        SCOPED_TRACE(c.line);
        ASSERT_EQ(IniParseLine(c.line, INI_COMMENTS_BOTH, section, key, value), INI_LINE_SECTION);
        EXPECT_STREQ(section, c.section);
    }
}

TEST(IniLoad, StoresKeysUnderTheCurrentSection)
{
    // "Top" stands before any header, so it belongs to the empty section name and is found as
    // ":top". Both "Freq" and "freq" can exist because the section is part of the stored key.
    Dict dict(load("Top = 1\n"
                   "; comment\n"
                   "\n"
                   "[ Plan ]\n"
                   "Freq = 100\n"
                   "Name = Foo ; note\n"
                   "[Other]\n"
                   "freq = 200\n"));
    ASSERT_NE(dict, nullptr);
    EXPECT_STREQ(IniGetString(dict.get(), ":top", nullptr), "1");
    EXPECT_STREQ(IniGetString(dict.get(), "plan:freq", nullptr), "100");
    EXPECT_STREQ(IniGetString(dict.get(), "PLAN:NAME", nullptr), "Foo");
    EXPECT_STREQ(IniGetString(dict.get(), "other:freq", nullptr), "200");
    // The key ahead of the first header does not create a section entry, so it adds nothing to
    // this count.
    EXPECT_EQ(IniSectionCount(dict.get()), 2);
    EXPECT_STREQ(IniSectionName(dict.get(), 0), "plan");
    EXPECT_STREQ(IniSectionName(dict.get(), 1), "other");
    EXPECT_EQ(IniSectionName(dict.get(), 2), nullptr);
    EXPECT_EQ(IniSectionName(dict.get(), -1), nullptr);
    // A section entry has no value.
    EXPECT_EQ(IniGetString(dict.get(), "plan", "x"), nullptr);
    EXPECT_EQ(IniHasKey(dict.get(), "Plan"), 1);
    EXPECT_EQ(IniHasKey(dict.get(), "plan:none"), 0);
}

TEST(IniLoad, ModeOneKeepsTheCommentInTheValue)
{
    Dict dict(load("[a]\nname = Foo ; note\n", INI_COMMENTS_NONE));
    ASSERT_NE(dict, nullptr);
    EXPECT_STREQ(IniGetString(dict.get(), "a:name", nullptr), "Foo ; note");
}

TEST(IniLoad, JoinsContinuedLines)
{
    struct Case
    {
        const char *text;
        const char *value;
    };
    // Blanks and a CR after the backslash do not stop it from continuing the line. In the last row
    // the continuation is an empty line: it adds nothing to "1" and ends the joined line, so "b =
    // 2" is read as a line of its own.
    const Case cases[] = {
        {"a = 1\\\n2\n", "12"},
        {"a = 1\\  \r\n2 \r\n", "12"},
        {"a = 1\\\n2\\\n3\n", "123"},
        {"a = 1\\\n\nb = 2\n", "1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Dict dict(load(c.text));
        ASSERT_NE(dict, nullptr);
        EXPECT_STREQ(IniGetString(dict.get(), ":a", nullptr), c.value);
    }
}

TEST(IniLoad, GivesTheReaderOnlyTheRoomLeftOnAContinuedLine)
{
    // Calls IniLoad directly instead of through load, because the rooms recorded in the input are
    // examined afterwards.
    TextInput input;
    input.text = "ab = 1\\\n2\n";
    Dict dict(IniLoad(readTextLine, &input, nullptr, INI_COMMENTS_BOTH));
    ASSERT_NE(dict, nullptr);
    ASSERT_GE(input.rooms.size(), 2u);
    EXPECT_EQ(input.rooms[0], INI_TEXT_SIZE);
    // The second line goes over the backslash at index 6.
    EXPECT_EQ(input.rooms[1], INI_TEXT_SIZE - 6);
}

TEST(IniLoad, EndOfInputInsideAContinuedLineKeepsWhatWasRead)
{
    // The last line asks for a continuation that does not come. The unfinished key is dropped, yet
    // the load succeeds with the keys completed before it.
    Dict dict(load("[s]\nk = v\nx = 1\\\n"));
    ASSERT_NE(dict, nullptr);
    EXPECT_STREQ(IniGetString(dict.get(), "s:k", nullptr), "v");
    EXPECT_EQ(IniHasKey(dict.get(), "s:x"), 0);
}

TEST(IniLoad, FailsOnBadInput)
{
    const std::string longValue(256 - 5, 'v'); // "k = " plus this plus '\n' is 256 characters
    struct Case
    {
        std::string text;
        int mode;
    };
    // Each row breaks one rule: a line without '=', a last line without its line break, a line one
    // character over the limit, and a joined line over it although both halves fit (4 + 200 + 60
    // characters and the line break make 265). Then come a comment mark in the mode that knows
    // none, and modes on either side of the valid range.
    const Case cases[] = {
        {"[s]\nkey\n", INI_COMMENTS_BOTH},
        {"[s]\nk = v", INI_COMMENTS_BOTH},
        {"k = " + longValue + "x\n", INI_COMMENTS_BOTH},
        {"k = " + std::string(200, 'a') + "\\\n" + std::string(60, 'b') + "\n", INI_COMMENTS_BOTH},
        {"; note\n", INI_COMMENTS_NONE},
        {"k = v\n", 4},
        {"k = v\n", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        // One bad line costs the whole load, even with good lines before it: the caller gets null
        // and no partial dictionary.
        EXPECT_EQ(load(c.text, c.mode), nullptr);
    }
    EXPECT_EQ(IniLoad(nullptr, nullptr, nullptr, INI_COMMENTS_BOTH), nullptr);
}

TEST(IniLoad, AcceptsALineOfTwoHundredFiftySixCharacters)
{
    // The longest line that is accepted, one character shorter than the overlong row in
    // FailsOnBadInput. Line length and value length are separate limits: passing the first does
    // not spare the value from being cut.
    const std::string value(256 - 5, 'v');
    Dict dict(load("k = " + value + "\n"));
    ASSERT_NE(dict, nullptr);
    // The value field keeps 127 of them.
    EXPECT_STREQ(IniGetString(dict.get(), ":k", nullptr), value.substr(0, 127).c_str());
}

TEST(IniLoad, AsksAgainAfterAnEmptyAnswer)
{
    AnswerInput input;
    // An empty answer is not the end of input; only a null return is. If the loader stopped at the
    // second answer, "s:k" would be missing.
    input.answers = {"[s]\n", "", "k = v\n", ""};
    Dict dict(IniLoad(readAnswer, &input, nullptr, INI_COMMENTS_BOTH));
    ASSERT_NE(dict, nullptr);
    EXPECT_STREQ(IniGetString(dict.get(), "s:k", nullptr), "v");
}

TEST(IniLoad, BoundsAReaderThatFillsItsWholeRoom)
{
    // A reader that writes room characters and no NUL breaks its contract; the load must still
    // stay inside its buffer and fail.
    struct Flood
    {
        static char *read(char *buffer, int room, void *)
        {
            std::memset(buffer, 'x', size_t(room));
            return buffer;
        }
    };
    // This reader never returns null, so the load can end only by giving up on the line, not by
    // reaching the end of the input.
    EXPECT_EQ(IniLoad(Flood::read, nullptr, nullptr, INI_COMMENTS_BOTH), nullptr);
}

TEST(IniLoad, FilterStopsAfterTheLastListedKey)
{
    // A filter is a list of "section:key" names closed by a null pointer.
    const char *const filter[] = {"0:name", nullptr};
    // The broken line after the key is never read.
    Dict dict(
        load("[x]\na = 1\n[0]\nfreq = 5\nname = First\nbroken\nname = Second\n", INI_COMMENTS_BOTH, filter));
    ASSERT_NE(dict, nullptr);
    // "First" shows where reading stopped: the second "name" line would have replaced the value.
    // The entry for section "0" is kept because a listed key lies in it, while "x" has none and
    // "0:freq" is read but not stored.
    EXPECT_STREQ(IniGetString(dict.get(), "0:name", nullptr), "First");
    EXPECT_EQ(IniHasKey(dict.get(), "0"), 1);
    EXPECT_EQ(IniHasKey(dict.get(), "x"), 0);
    EXPECT_EQ(IniHasKey(dict.get(), "x:a"), 0);
    EXPECT_EQ(IniHasKey(dict.get(), "0:freq"), 0);
}

TEST(IniLoad, FilterReadsOnWhileListedKeysAreMissing)
{
    // "dvb:0" does not occur in the text below, so this load runs to the end of the input. A
    // listed key that is not found is no failure, and its section still gets an entry.
    const char *const filter[] = {":name", "sattype:1", "dvb:0", nullptr};
    Dict dict(load("name = Astra\n[sattype]\n1 = 192\n2 = x\n[dvb]\n1 = a\n", INI_COMMENTS_BOTH, filter));
    ASSERT_NE(dict, nullptr);
    EXPECT_STREQ(IniGetString(dict.get(), ":name", nullptr), "Astra");
    EXPECT_STREQ(IniGetString(dict.get(), "sattype:1", nullptr), "192");
    EXPECT_EQ(IniHasKey(dict.get(), "sattype:2"), 0);
    EXPECT_EQ(IniHasKey(dict.get(), "dvb"), 1);
    EXPECT_EQ(IniHasKey(dict.get(), "dvb:1"), 0);
    // A bad line still fails a filtered load that has not found everything.
    EXPECT_EQ(load("[dvb]\nbroken\n", INI_COMMENTS_BOTH, filter), nullptr);
}

TEST(IniDict, FindsKeysLongerThanTheKeyField)
{
    // 78 characters, more than the key field holds. Setting, looking up and removing must all cut
    // the key the same way, or the entry could not be found under the name it was set with.
    const std::string longKey = "section:" + std::string(70, 'k');
    Dict dict(IniDictNew(0));
    ASSERT_EQ(IniDictSet(dict.get(), longKey.c_str(), "first"), 0);
    EXPECT_STREQ(IniDictGet(dict.get(), longKey.c_str(), nullptr), "first");
    EXPECT_EQ(IniHasKey(dict.get(), longKey.c_str()), 1);
    // Setting it again replaces the entry instead of adding a second one.
    ASSERT_EQ(IniDictSet(dict.get(), longKey.c_str(), "second"), 0);
    EXPECT_EQ(dict->count, 1);
    EXPECT_STREQ(IniGetString(dict.get(), longKey.c_str(), nullptr), "second");
    const char *key = nullptr;
    IniDictEntry(dict.get(), 0, &key, nullptr);
    EXPECT_EQ(std::strlen(key), size_t(INI_KEY_SIZE - 1));
    // The stored hash is that of the cut key, so a lookup has to cut a long key before hashing it.
    EXPECT_EQ(dict->entries[0].hash, IniHash(key));
    IniDictUnset(dict.get(), longKey.c_str());
    EXPECT_EQ(dict->count, 0);
}

TEST(IniDict, AKeyFromAFileFitsItsFieldOrTheLoadFails)
{
    // Cut to 63 characters, keys would merge with one another and with their section's entry.
    const std::string fits(61, 'n');
    // "s:" and 61 characters make 63, the most the key field holds. One more character fails the
    // load, in contrast to IniDictSet, which cuts the key and carries on.
    Dict dict(load("[s]\n" + fits + " = v\n"));
    ASSERT_NE(dict, nullptr);
    EXPECT_STREQ(IniGetString(dict.get(), ("s:" + fits).c_str(), nullptr), "v");
    EXPECT_EQ(load("[s]\n" + fits + "x = v\n"), nullptr);
    EXPECT_EQ(load("[" + std::string(64, 's') + "]\n"), nullptr);
    Dict longest(load("[" + std::string(63, 's') + "]\n"));
    EXPECT_NE(longest, nullptr);
}

TEST(IniLoad, RefusesWhatADumpWouldNotGiveBack)
{
    // A ':' in a section name would read back as a key; a value that begins with the section mark
    // as a section.
    EXPECT_EQ(load("[a:b]\nk = 1\n"), nullptr);
    // The hex escape ends at 'x', which is no hex digit, so the value is the single byte 3
    // followed by the letter x.
    EXPECT_EQ(load("[a]\nk = \x03x\n"), nullptr);
}

TEST(IniLoad, ALineBreakInsideALineEndsIt)
{
    // A reader that gives a lone LF inside a line (a CR LF file): the line ends there.
    Dict dict(load("[a]\nx = 1\ny = 2\n"));
    ASSERT_NE(dict, nullptr);
    EXPECT_STREQ(IniGetString(dict.get(), "a:x", nullptr), "1");
    EXPECT_STREQ(IniGetString(dict.get(), "a:y", nullptr), "2");
}

TEST(IniLoad, AValueCutToItsFieldKeepsNoBlankAtItsEnd)
{
    // Cutting to 127 characters leaves 126 letters and the blank. The trimming therefore has to
    // happen after the cut as well, not just on the whole line.
    const std::string value = std::string(126, 'v') + " tail";
    Dict dict(load("k = " + value + "\n"));
    ASSERT_NE(dict, nullptr);
    EXPECT_STREQ(IniGetString(dict.get(), ":k", nullptr), std::string(126, 'v').c_str());
}

TEST(IniLoad, AValueCutToTwoQuoteMarksReadsEmptyAndIsNeverWritten)
{
    // "''" and "\"\"" read as an empty value in every form of a line, so a value cut to "''" is
    // stored empty, as its dump reads back, and neither text can be stored or trimmed to.
    for (const char *quotes : {"''", "\"\""}) {
        // Two quote marks and 125 tabs fill the 127 characters of the value field exactly, so the
        // cut removes "zm" and trimming the tabs leaves the bare quote marks.
        const std::string line = std::string("k = ") + quotes + std::string(125, '\t') + "zm\n";
        Dict dict(load("[]\n" + line));
        ASSERT_NE(dict, nullptr) << quotes;
        EXPECT_STREQ(IniGetString(dict.get(), ":k", nullptr), "") << quotes;
        Dict back(load(dump(dict.get())));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(IniDictEqual(dict.get(), back.get()), 0) << quotes;

        EXPECT_EQ(IniValueStorable(quotes), 0);
        EXPECT_EQ(IniSet(dict.get(), ":k", quotes), -1);
        char cut[16];
        // Filled with a visible character so that the zero bytes checked below must come from the
        // calls and not from chance. The text is 6 characters and a terminator, hence the 7 bytes
        // compared.
        std::memset(cut, 'x', sizeof cut);
        std::snprintf(cut, sizeof cut, "%s \t\f ", quotes);
        EXPECT_STREQ(IniTrimEnd(cut), "");
        // Nothing of the quotes stays behind the terminator of a record's field.
        EXPECT_EQ(std::string(cut, 7), std::string(7, '\0')) << quotes;
    }
    // Other values with quote marks are kept.
    char kept[] = "'' x ";
    EXPECT_STREQ(IniTrimEnd(kept), "'' x");
    EXPECT_EQ(IniValueStorable("'"), 1);
    EXPECT_EQ(IniValueStorable("'''"), 1);
}

TEST(IniDict, CutsValuesAndKeepsCase)
{
    const std::string value(200, 'V');
    Dict dict(IniDictNew(1));
    ASSERT_EQ(IniDictSet(dict.get(), "A:B", value.c_str()), 0);
    EXPECT_STREQ(IniDictGet(dict.get(), "A:B", nullptr), value.substr(0, 127).c_str());
    // The raw operations take the key as given; IniSet lower-cases it.
    EXPECT_EQ(IniDictGet(dict.get(), "a:b", nullptr), nullptr);
    ASSERT_EQ(IniSet(dict.get(), "C:D", "Keep Case"), 0);
    EXPECT_STREQ(IniDictGet(dict.get(), "c:d", nullptr), "Keep Case");
    // A null dictionary or key is refused with -1, while a lookup in a null dictionary simply
    // answers the default.
    EXPECT_EQ(IniDictSet(nullptr, "k", "v"), -1);
    EXPECT_EQ(IniDictSet(dict.get(), nullptr, "v"), -1);
    EXPECT_STREQ(IniDictGet(nullptr, "k", "fallback"), "fallback");
}

TEST(IniDict, GrowsByDoubling)
{
    Dict dict(IniDictNew(5));
    ASSERT_NE(dict, nullptr);
    // A request below 128 is raised to 128, while the 300 at the end of this test is taken as it
    // is.
    EXPECT_EQ(dict->capacity, 128);
    char key[16];
    // One entry more than the first capacity, to force exactly one growth. Each key is its own
    // value, so an entry mixed up during the move would show.
    for (int i = 0; i < 129; ++i) {
        std::snprintf(key, sizeof key, "s:%d", i);
        ASSERT_EQ(IniDictSet(dict.get(), key, key), 0);
    }
    EXPECT_EQ(dict->capacity, 256);
    EXPECT_EQ(dict->count, 129);
    for (int i = 0; i < 129; ++i) {
        std::snprintf(key, sizeof key, "s:%d", i);
        EXPECT_STREQ(IniDictGet(dict.get(), key, nullptr), key);
    }
    Dict large(IniDictNew(300));
    EXPECT_EQ(large->capacity, 300);
}

TEST(IniDict, UnsetClosesTheGap)
{
    Dict dict(IniDictNew(0));
    // A null value makes this a section entry.
    IniSet(dict.get(), "s", nullptr);
    IniSet(dict.get(), "s:a", "1");
    IniSet(dict.get(), "s:b", "2");
    IniSet(dict.get(), "s:c", "3");
    IniUnset(dict.get(), "S:B");
    // Removing a key that is absent, or a null key, changes nothing; the count below relies on it.
    IniDictUnset(dict.get(), "missing");
    IniDictUnset(dict.get(), nullptr);
    ASSERT_EQ(dict->count, 3);
    const char *key = nullptr;
    const char *value = nullptr;
    EXPECT_EQ(IniDictEntry(dict.get(), 0, &key, &value), 0);
    EXPECT_STREQ(key, "s");
    EXPECT_EQ(value, nullptr);
    IniDictEntry(dict.get(), 2, &key, &value);
    EXPECT_STREQ(key, "s:c");
    EXPECT_STREQ(value, "3");
    // A position outside the list clears both outputs, so a caller cannot mistake the previous
    // entry's pointers for an answer.
    EXPECT_EQ(IniDictEntry(dict.get(), 3, &key, &value), -1);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(IniDictEntry(dict.get(), -1, &key, &value), -1);
}

// Many keys keep their first places and their last values: lookups by key, entries by position, the
// dump, and the index after a removal and after a growth.
TEST(IniLoad, ManyKeysKeepTheirOrderAndAnswers)
{
    const int kKeys = 64000;
    Dict dict(load(manyKeys(kKeys)));
    ASSERT_NE(dict, nullptr);
    const int kSections = kKeys / 4000;
    // 64000 keys and 16 sections, 64016 entries. The repeated lines and the capitals must replace
    // values without adding entries.
    ASSERT_EQ(dict->count, kKeys + kSections);
    EXPECT_EQ(IniSectionCount(dict.get()), kSections);

    struct Lookup
    {
        const char *key;
        const char *value; // null: a section; "-": absent
    };
    // The absent rows are near misses: key 40000 is the first of part 10 and not in part 9, part
    // 16 is one past the last, and "key1" without a colon would name a section.
    const Lookup lookups[] = {
        {"part 0:key1", "1"},
        {"part 0:key0", "upper"},
        {"PART 0:Key7", "again 7"},
        {"part 15:key63999", "63999"},
        {"part 15:key63994", "again 63994"},
        {"part 9:key39999", "39999"},
        {"part 9:key40000", "-"},
        {"part 3", nullptr},
        {"part 16", "-"},
        {"part 3:key3999", "-"},
        {":key1", "-"},
        {"key1", "-"},
    };
    for (const Lookup &lookup : lookups) {
        SCOPED_TRACE(lookup.key);
        const bool absent = lookup.value != nullptr && std::strcmp(lookup.value, "-") == 0;
        EXPECT_EQ(IniHasKey(dict.get(), lookup.key), absent ? 0 : 1);
        // The default is the same "-" that marks an absent key in the table, so one comparison
        // covers both cases. A section answers null in spite of the default, because its entry
        // exists.
        const char *value = IniGetString(dict.get(), lookup.key, "-");
        if (lookup.value == nullptr) {
            EXPECT_EQ(value, nullptr);
        } else {
            EXPECT_STREQ(value, lookup.value);
        }
    }

    // Entries stand where they first came, each section before its keys.
    std::string expected;
    // Runs over sections and keys alike, so key n stands at n + n / 4000 + 1.
    int position = 0;
    for (int n = 0; n < kKeys; ++n) {
        const char *key = nullptr;
        const char *value = nullptr;
        if (n % 4000 == 0) {
            const std::string section = "part " + std::to_string(n / 4000);
            ASSERT_EQ(IniDictEntry(dict.get(), position++, &key, &value), 0);
            ASSERT_EQ(key, section) << n;
            ASSERT_EQ(value, nullptr);
            // A section block opens with a blank line and closes with another, which puts two
            // between neighbours and one ahead of the first.
            expected += (n > 0 ? "\n\n[" : "\n[") + section + "]\n";
        }
        ASSERT_EQ(IniDictEntry(dict.get(), position++, &key, &value), 0);
        ASSERT_EQ(key, "part " + std::to_string(n / 4000) + ":key" + std::to_string(n));
        ASSERT_EQ(value, manyKeysValue(n)) << key;
        expected += "key" + std::to_string(n) + " = " + manyKeysValue(n) + "\n";
    }
    expected += "\n\n";
    EXPECT_EQ(dump(dict.get()), expected);

    // A removal moves the later entries down; each is still found at its new place.
    IniUnset(dict.get(), "part 0:key5");
    EXPECT_EQ(IniHasKey(dict.get(), "part 0:key5"), 0);
    const char *key = nullptr;
    // The section holds position 0 and key5 held position 6, so key6 must have moved into its
    // place.
    IniDictEntry(dict.get(), 6, &key, nullptr);
    EXPECT_STREQ(key, "part 0:key6");
    for (int n : {6, 4001, 63999}) {
        const std::string moved = "part " + std::to_string(n / 4000) + ":key" + std::to_string(n);
        EXPECT_EQ(IniGetString(dict.get(), moved.c_str(), nullptr), manyKeysValue(n)) << moved;
    }
    // Replacing keeps the place; new keys go last, past a growth of the room.
    const int32_t capacity = dict->capacity;
    EXPECT_EQ(IniSet(dict.get(), "part 0:key6", "six"), 0);
    IniDictEntry(dict.get(), 6, &key, nullptr);
    EXPECT_STREQ(key, "part 0:key6");
    // Adds new keys until the room grows, whatever the capacity was. The lookups afterwards show
    // that replaced, moved and removed keys all keep their answers across the growth.
    for (int n = 0; dict->capacity == capacity; ++n) {
        ASSERT_EQ(IniSet(dict.get(), ("extra:" + std::to_string(n)).c_str(), "x"), 0);
    }
    EXPECT_STREQ(IniGetString(dict.get(), "part 0:key6", nullptr), "six");
    EXPECT_STREQ(IniGetString(dict.get(), "part 15:key63999", nullptr), "63999");
    EXPECT_STREQ(IniGetString(dict.get(), "extra:0", nullptr), "x");
    EXPECT_EQ(IniGetString(dict.get(), "part 0:key5", nullptr), nullptr);
}

// A line costs the same whatever the number of keys before it: a loose guard, the best of three
// loads each.
TEST(IniLoad, ALineCostsTheSameInALargeFile)
{
    const double small = bestMicrosecondsPerLine(manyKeys(1000));
    const double large = bestMicrosecondsPerLine(manyKeys(64000));
    // With 64 times the keys, a lookup that walked through all earlier entries would cost far more
    // than 4 times as much per line. The factor leaves slack for timing noise.
    EXPECT_LT(large, 4 * small) << small << " us a line at 1000 keys, " << large << " at 64000";
}

TEST(IniDict, EqualComparesEntriesInOrder)
{
    Dict first(load("[a]\nx = 1\ny = 2\n"));
    // Equal to the first although spelt in capitals, because loading lower-cases section names and
    // keys.
    Dict same(load("[A]\nX = 1\nY = 2\n"));
    Dict swapped(load("[a]\ny = 2\nx = 1\n"));
    Dict other(load("[a]\nx = 1\ny = 3\n"));
    EXPECT_EQ(IniDictEqual(first.get(), same.get()), 0);
    EXPECT_EQ(IniDictEqual(first.get(), swapped.get()), -1);
    EXPECT_EQ(IniDictEqual(first.get(), other.get()), -1);
    EXPECT_EQ(IniDictEqual(first.get(), nullptr), -1);
}

TEST(IniDict, ListsSectionsAndTheirKeys)
{
    Dict dict(load("[a]\nx = 1\ny = 2\n[ab]\nz = 3\n[empty]\n"));
    ASSERT_NE(dict, nullptr);
    // Filled with junk to show that slots past the last section are set to null. When the room is
    // smaller than the number of sections, the answer is the number of names written, 2 of 3
    // below.
    const char *names[4] = {"junk", "junk", "junk", "junk"};
    EXPECT_EQ(IniSectionNames(dict.get(), names, 4), 3);
    EXPECT_STREQ(names[0], "a");
    EXPECT_STREQ(names[2], "empty");
    EXPECT_EQ(names[3], nullptr);
    EXPECT_EQ(IniSectionNames(dict.get(), names, 2), 2);
    EXPECT_EQ(IniSectionNames(dict.get(), names, 0), 0);
    EXPECT_EQ(IniSectionCount(nullptr), -1);

    EXPECT_EQ(IniSectionKeyCount(dict.get(), "a"), 2);
    // "ab" begins with "a", so this pair shows that keys are matched on the name together with its
    // colon: "ab:z" does not count towards "a".
    EXPECT_EQ(IniSectionKeyCount(dict.get(), "ab"), 1);
    EXPECT_EQ(IniSectionKeyCount(dict.get(), "empty"), 0);
    EXPECT_EQ(IniSectionKeyCount(dict.get(), "none"), 0);
    const char **keys = IniSectionKeys(dict.get(), "a");
    ASSERT_NE(keys, nullptr);
    EXPECT_STREQ(keys[0], "a:x");
    EXPECT_STREQ(keys[1], "a:y");
    // The caller releases the array with free. The key texts in it are not released one by one.
    std::free(keys);
    EXPECT_EQ(IniSectionKeys(dict.get(), "none"), nullptr);
    // An existing section without keys still gives an array to free, whereas an unknown section
    // gives null.
    keys = IniSectionKeys(dict.get(), "empty");
    EXPECT_NE(keys, nullptr);
    std::free(keys);
}

TEST(IniGetters, ReadWholeValuesOrAnswerTheDefault)
{
    Dict dict(load("[s]\n"
                   "int = -7\n"
                   "bad = 12x\n"
                   "empty =\n"
                   "big = 99999999999\n"
                   "small = -99999999999\n"
                   "max = 4294967295\n"
                   "over = 4294967296\n"
                   "minus = -1\n"
                   "sign = -\n"
                   "real = 1.5\n"
                   "comma = 1,5\n"
                   "yes = yes\n"
                   "y = Y\n"
                   "f = f\n"
                   "word = qam128\n"));
    ASSERT_NE(dict, nullptr);
    const IniDict *d = dict.get();
    EXPECT_EQ(IniGetInt(d, "s:int", 5), -7);
    EXPECT_EQ(IniGetInt(d, "S:INT", 5), -7);
    // A number must take up the whole value: "12x" gives the default and not 12. An empty value
    // counts as 0, while a section entry, having no value, gives the default.
    EXPECT_EQ(IniGetInt(d, "s:bad", 5), 5);
    EXPECT_EQ(IniGetInt(d, "s:empty", 5), 0);
    // Values out of range stop at the nearest limit instead of wrapping or giving the default.
    EXPECT_EQ(IniGetInt(d, "s:big", 5), INT32_MAX);
    EXPECT_EQ(IniGetInt(d, "s:small", 5), INT32_MIN);
    EXPECT_EQ(IniGetInt(d, "s:missing", 5), 5);
    EXPECT_EQ(IniGetInt(d, "s", 5), 5);
    EXPECT_EQ(IniGetInt(nullptr, "s:int", 5), 5);

    EXPECT_EQ(IniGetULong(d, "s:max", 5), 4294967295u);
    EXPECT_EQ(IniGetULong(d, "s:over", 5), 4294967295u);
    // A minus sign is accepted and the result wraps, so -1 becomes the largest 32-bit value. A
    // sign without digits is no number and gives the default.
    EXPECT_EQ(IniGetULong(d, "s:minus", 5), 4294967295u);
    EXPECT_EQ(IniGetULong(d, "s:empty", 5), 0u);
    EXPECT_EQ(IniGetULong(d, "s:sign", 5), 5u);
    EXPECT_EQ(IniGetULong(d, "s:bad", 5), 5u);
    EXPECT_EQ(IniGetULong(d, "s", 5), 5u);

    EXPECT_DOUBLE_EQ(IniGetDouble(d, "s:real", 0.0), 1.5);
    EXPECT_DOUBLE_EQ(IniGetDouble(d, "s:comma", 2.0), 2.0);
    EXPECT_DOUBLE_EQ(IniGetDouble(d, "s", 2.0), 2.0);

    // The default -1 differs from both real answers, so an unrecognised word stands out: "yes" is
    // not accepted, while "Y" and "f" are.
    EXPECT_EQ(IniGetBool(d, "s:yes", -1), -1);
    EXPECT_EQ(IniGetBool(d, "s:y", -1), 1);
    EXPECT_EQ(IniGetBool(d, "s:f", -1), 0);
    EXPECT_EQ(IniGetBool(d, "s:empty", -1), -1);
    EXPECT_EQ(IniGetBool(d, "s", -1), -1);

    const char *const words[] = {"qam64", "qam128", "qam256", nullptr};
    const char *const none[] = {nullptr};
    // The answer is the position in the null-terminated list; a value not in it, an empty list or
    // a null list gives the default.
    EXPECT_EQ(IniGetIndex(d, "s:word", -1, words), 1);
    EXPECT_EQ(IniGetIndex(d, "s:yes", -1, words), -1);
    EXPECT_EQ(IniGetIndex(d, "s:word", -1, none), -1);
    EXPECT_EQ(IniGetIndex(d, "s:word", -1, nullptr), -1);
    EXPECT_EQ(IniGetIndex(d, "s", -1, words), -1);
}

TEST(IniHash, IsTheOneAtATimeHashOverSignedBytes)
{
    EXPECT_EQ(IniHash(""), 0u);
    EXPECT_EQ(IniHash("a"), 0xCA2E9442u);
    EXPECT_EQ(IniHash("plan:freq"), 0xF550FDB0u);
    // This byte is negative as a signed char, so -32 is added to the hash and not 224. Reading it
    // as unsigned would give another hash for every key with such bytes.
    EXPECT_EQ(IniHash("\xE0"), 0x65E19385u);
}

TEST(IniDump, WritesSectionsWithBlankLines)
{
    Dict dict(IniDictNew(0));
    IniSet(dict.get(), "0", nullptr);
    IniSet(dict.get(), "0:name", "Plan A");
    IniSet(dict.get(), "0:freq", "100");
    IniSet(dict.get(), "1", nullptr);
    IniSet(dict.get(), "1:freq", "200");
    // A key with a null value is written as "flag = ", which reads back as an empty value.
    IniSet(dict.get(), "1:flag", nullptr);
    EXPECT_EQ(dump(dict.get()), "\n[0]\nname = Plan A\nfreq = 100\n\n"
                                "\n[1]\nfreq = 200\nflag = \n\n"
                                "\n");
    std::string one;
    IniDumpSection(dict.get(), "1", IniText::collectText, &one);
    // The same block as in the full dump, without the line break that ends the whole dump.
    EXPECT_EQ(one, "\n[1]\nfreq = 200\nflag = \n\n");
    std::string nothing;
    IniDumpSection(dict.get(), "2", IniText::collectText, &nothing);
    IniDumpSection(dict.get(), nullptr, IniText::collectText, &nothing);
    EXPECT_EQ(nothing, "");
}

TEST(IniDump, KeysWithoutASectionEntryReadBackUnderTheirOwnKeys)
{
    Dict dict(IniDictNew(0));
    IniSet(dict.get(), "a:x", "1");
    IniSet(dict.get(), ":y", "2");
    const std::string text = dump(dict.get());
    // ":y" was set last but is written first: after "[a]" it would read back as "a:y". The header
    // for "a" is supplied by the dump, so the loaded copy has a section entry the original lacks,
    // and the keys are compared one by one.
    EXPECT_EQ(text, "y = 2\n\n[a]\nx = 1\n\n\n");
    Dict back(load(text));
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(IniGetString(back.get(), "a:x", nullptr), "1");
    EXPECT_STREQ(IniGetString(back.get(), ":y", nullptr), "2");
}

TEST(IniDump, QuotesAValueOnlyWhenItWouldNotReadBackBare)
{
    Dict dict(IniDictNew(0));
    IniSet(dict.get(), "", nullptr);
    IniSet(dict.get(), ":plain", "Plan A");
    IniSet(dict.get(), ":semi", "a;b");
    IniSet(dict.get(), ":hash", "#1");
    IniSet(dict.get(), ":both", "say \"x\" ;");
    IniSet(dict.get(), ":slash", "dir\\");
    IniSet(dict.get(), ":quoted", "\"q\" x");
    const std::string text = dump(dict.get());
    // Comment marks, a trailing backslash, which would continue the line, and a leading quote mark
    // all call for quotes. Double quotes are used unless the value contains one itself, as in the
    // two values put in single quotes.
    EXPECT_EQ(text, "\n[]\nplain = Plan A\nsemi = \"a;b\"\nhash = \"#1\"\nboth = 'say \"x\" ;'\n"
                    "slash = \"dir\\\"\nquoted = '\"q\" x'\n\n\n");
    Dict back(load(text));
    ASSERT_NE(back, nullptr);
    for (const char *key : {":plain", ":semi", ":hash", ":both", ":slash", ":quoted"})
        EXPECT_STREQ(IniGetString(back.get(), key, nullptr), IniGetString(dict.get(), key, nullptr)) << key;
}

TEST(IniDump, EmptySectionReadsBackAsTheEmptySection)
{
    Dict dict(IniDictNew(0));
    IniSet(dict.get(), "", nullptr);
    IniSet(dict.get(), ":name", "My Plan");
    IniSet(dict.get(), "0", nullptr);
    IniSet(dict.get(), "0:type", "analog");
    const std::string text = dump(dict.get());
    EXPECT_EQ(text, "\n[]\nname = My Plan\n\n\n[0]\ntype = analog\n\n\n");
    Dict back(load(text));
    ASSERT_NE(back, nullptr);
    // Stronger than comparing keys: the entry for the empty section must come back too, in the
    // same place, which is why the dump writes "[]".
    EXPECT_EQ(IniDictEqual(dict.get(), back.get()), 0);
    EXPECT_EQ(IniSectionKeyCount(back.get(), ""), 1);
}

TEST(IniDump, KeepsKeysThatStandOutsideEverySection)
{
    Dict dict(IniDictNew(0));
    IniSet(dict.get(), ":top", "Kept");
    IniSet(dict.get(), "a", nullptr);
    IniSet(dict.get(), "a:x", "1");
    IniSet(dict.get(), "lost:y", "2");
    IniSet(dict.get(), "lost:z", "3");
    const std::string text = dump(dict.get());
    // Both keys of "lost" share one supplied header, placed after the sections that have an entry.
    EXPECT_EQ(text, "top = Kept\n"
                    "\n[a]\nx = 1\n\n"
                    "\n[lost]\ny = 2\nz = 3\n\n"
                    "\n");
    Dict back(load(text));
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(IniGetString(back.get(), ":top", nullptr), "Kept");
    EXPECT_STREQ(IniGetString(back.get(), "a:x", nullptr), "1");
    EXPECT_STREQ(IniGetString(back.get(), "lost:y", nullptr), "2");
    EXPECT_STREQ(IniGetString(back.get(), "lost:z", nullptr), "3");
}

TEST(IniDump, LoadedFileRoundTrips)
{
    Dict dict(
        load("\n[]\nname = Plan\n\n\n[sattype]\n1 = 192\n2 = Name With Case\n\n\n[dvb]\n0 = 1\n1 = 11727 H "
             "27500 3/4\n\n\n"));
    ASSERT_NE(dict, nullptr);
    const std::string text = dump(dict.get());
    Dict back(load(text));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(IniDictEqual(dict.get(), back.get()), 0);
    // Writing the copy again must give the same text, so repeated saving and loading does not make
    // a file drift.
    EXPECT_EQ(dump(back.get()), text);
}
