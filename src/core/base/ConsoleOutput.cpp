/*
 * Prints one line of text to a C stream, flushing only when asked.
 */
#include "core/base/ConsoleOutput.h"

void printLine(std::FILE *stream, const QString &text, LineFlush flush)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    // Buffered lines wait in the stream's own buffer until it flushes.
    if (flush == LineFlush::Now)
        std::fflush(stream);
}
