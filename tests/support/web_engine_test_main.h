#pragma once

#include <QApplication>
#include <QTest>

// The main of a test that opens QtWebEngine views. The engine's requirements come before the
// application exists: a shared OpenGL context, as the program asks for it, and no sandbox
// unless the caller chose otherwise (tests run as root in CI, where the sandbox refuses to
// start).
template <typename Test> int RunWebEngineTest(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}
