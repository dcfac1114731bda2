#include "options/VersionCheck.h"

namespace version {

// Placeholder until the version service is built: never reports a newer version.
int convVersion(const QString &text)
{
    Q_UNUSED(text);
    return -1;
}

bool checkVersion(const QString &serviceBase)
{
    Q_UNUSED(serviceBase);
    return false;
}

} // namespace version
