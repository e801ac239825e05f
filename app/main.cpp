// stikora: the label-printing application.
#include "app/main_form.h"
#include "app/startup.h"
#include "app/first_frame_report.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char* argv[]) {
    // The web views of later windows share one context; it must be set before the
    // application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Stikora"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Prints item labels on portable printers."));
    parser.addHelpOption();
    const QCommandLineOption fullScreen(
        QStringLiteral("fullscreen"),
        QStringLiteral("Show the windows full screen, not maximised."));
    parser.addOption(fullScreen);
    parser.process(app);

    TStartupOptions options;
    options.FullScreen = parser.isSet(fullScreen);
    TStartup::SetUpModules(options);
    TStartup startup;
    // For bench_startup: the time to the main window's first frame, when asked.
    TFirstFrameReport::WatchIfAsked(startup.MainForm());
    startup.Run();
    return app.exec();
}
