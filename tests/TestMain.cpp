#include <gtest/gtest.h>

#include <QApplication>

// Every test program runs with an application object, as the engine expects one to exist
// before its units start; the offscreen platform is set by CTest.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
