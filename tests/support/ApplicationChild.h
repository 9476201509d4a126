#pragma once

// Runs one test of the running program again in a process of its own whose application object
// is of a lesser class (see TestMain), for what a host with such an application meets.

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace ApplicationChild {

// The class the child runs with; empty in the ordinary run.
inline QString ClassInThisRun()
{
    return qEnvironmentVariable("NB_TEST_APPLICATION");
}

struct TRun {
    bool Passed = false;
    QString Output;
};

// Runs test (Suite.Name) with an application object of applicationClass.
inline TRun Run(const QString& test, const QString& applicationClass)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NB_TEST_APPLICATION"), applicationClass);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + test});
    const bool finished = child.waitForFinished(300000);
    TRun run;
    run.Output = QString::fromLocal8Bit(child.readAll());
    run.Passed = finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                 run.Output.contains(QStringLiteral("[  PASSED  ] 1 test"));
    return run;
}

} // namespace ApplicationChild
