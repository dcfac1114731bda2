#pragma once

#include <QString>
#include <functional>

// A text a window asks for each time it needs it, because it may change while
// the window lives: the path of a file of the active project, the project's
// folder or name. The main window hands these out; a test can hand out a
// fixed text.
using TextSource = std::function<QString()>;

// A source that always gives `text`.
inline TextSource fixedSource(const QString &text)
{
    return [text] { return text; };
}
