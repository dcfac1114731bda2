/*
 * Helpers the commands share to split their flags from their other words and to check a project
 * folder.
 */
#include "cli/Commands.h"

#include "core/base/ConsoleOutput.h"

#include <QFileInfo>
#include <algorithm>

namespace cli {

bool CallWords::has(QLatin1StringView flag) const
{
    return flags.contains(flag);
}

CallWords takeFlags(const QStringList &args, std::initializer_list<QLatin1StringView> flags)
{
    CallWords words;
    for (const QString &a : args) {
        // A word is a flag only on an exact, case-sensitive match. Repeated flags collapse in the
        // set, and the other words keep their order.
        if (std::find(flags.begin(), flags.end(), a) != flags.end())
            words.flags.insert(a);
        else
            words.rest.append(a);
    }
    return words;
}

bool isProjectFolder(const QString &folder)
{
    if (QFileInfo(folder).isDir())
        return true;
    printLine(stderr, QStringLiteral("tessel-cli: %1: not a project folder").arg(folder));
    return false;
}

} // namespace cli
