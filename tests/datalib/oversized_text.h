// Settings texts grown to a size: a document followed by "keyN = N" lines that its reader passes
// over, or by comment lines up to an exact number of bytes. Lines end in CR LF.
#pragma once

#include <QByteArray>

#include <vector>

namespace OversizedText {

// The text followed by "keyN = N" lines until it holds more than size bytes.
inline QByteArray withKeysPast(const QByteArray &text, qint64 size)
{
    QByteArray grown = text;
    grown.reserve(int(size + 64));
    for (qint64 n = 0; grown.size() <= size; ++n)
        grown += "key" + QByteArray::number(n) + " = " + QByteArray::number(n) + "\r\n";
    return grown;
}

// The text followed by '#' comment lines of at most 200 characters and the separator, the last one
// sized so that the whole holds exactly size bytes; the text must leave room for that line.
inline QByteArray withCommentsTo(const QByteArray &text, qint64 size, const QByteArray &separator = "\r\n")
{
    const int most = 200 + separator.size();
    QByteArray grown = text;
    grown.reserve(int(size));
    while (size - grown.size() > most)
        grown += '#' + QByteArray(199, 'c') + separator;
    grown += '#' + QByteArray(int(size - grown.size()) - 1 - separator.size(), 'c') + separator;
    return grown;
}

// A file of a kind beside its size bound.
struct Case
{
    const char *what;
    QByteArray content;
    bool refused; // larger than the bound
};

// The valid text grown to the bound of its kind with comments (it loads), a byte past it, and past
// it with keys its reader would pass over (both refused).
inline std::vector<Case> aroundTheBound(const QByteArray &valid, qint64 mostBytes)
{
    return {{"comments up to the bound", withCommentsTo(valid, mostBytes), false},
            {"comments a byte past the bound", withCommentsTo(valid, mostBytes + 1), true},
            {"keys past the bound", withKeysPast(valid, mostBytes), true}};
}

} // namespace OversizedText
