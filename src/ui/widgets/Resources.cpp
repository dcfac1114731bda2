// The pictures are compiled into the window library, which is static: their
// registration must be pulled in explicitly.
#include <QtGlobal>

static void initTesselResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace resources {
void ensureLoaded()
{
    static bool done = false;
    if (!done) {
        initTesselResources();
        done = true;
    }
}
} // namespace resources
