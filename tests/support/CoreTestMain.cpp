// Model tests need an event loop and nothing of the window system: they run
// with a QCoreApplication, so they pass with no display and no platform set.
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
