#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

// Every test program runs with an application object, as the engine expects one to exist
// before its units start; the offscreen platform is set by CTest. A test of what a host with a
// lesser application object meets runs its program again with NB_TEST_APPLICATION naming the
// class ("QCoreApplication" or "QGuiApplication").
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const QByteArray kind = qgetenv("NB_TEST_APPLICATION");
    std::unique_ptr<QCoreApplication> app;
    if (kind == "QCoreApplication")
        app = std::make_unique<QCoreApplication>(argc, argv);
    else if (kind == "QGuiApplication")
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QApplication>(argc, argv);
    return RUN_ALL_TESTS();
}
