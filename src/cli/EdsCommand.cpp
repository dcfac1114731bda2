#include "cli/Commands.h"

#include <cstdio>

namespace cli {

// Placeholder until the command is built.
int runEds(const QStringList &args)
{
    Q_UNUSED(args);
    std::fputs("tessel-cli: 'eds' is not available in this build\n", stderr);
    return 1;
}

} // namespace cli
