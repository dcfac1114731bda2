#pragma once

#include <QString>
#include <cstdio>

// How a line leaves: in the stream's buffer, or flushed at once (for a
// program whose lines another program waits for).
enum class LineFlush { Buffered, Now };

// Writes `text` and a line end to `stream` (stdout, stderr) in the local
// 8-bit encoding: the command-line tools' one way to print.
void printLine(std::FILE *stream, const QString &text, LineFlush flush = LineFlush::Buffered);
