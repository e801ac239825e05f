// stikora: the label-printing application.
#include "app/first_frame_report.h"
#include "app/main_form.h"
#include "app/startup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>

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
    const QCommandLineOption station(
        QStringLiteral("template"),
        QStringLiteral("A print station: open the label dialog of the template with this ID "
                       "right after start-up."),
        QStringLiteral("ID"));
    parser.addOption(station);
    parser.process(app);

    TStartupOptions options;
    options.FullScreen = parser.isSet(fullScreen);
    if (parser.isSet(station)) {
        bool isNumber = false;
        options.TemplateId = parser.value(station).toLongLong(&isNumber);
        if (!isNumber) {
            QTextStream(stderr) << "stikora: --template takes a template's ID, a whole number\n";
            return 1;
        }
    }
    TStartup::SetUpModules(options);
    TStartup startup(options);
    // For bench_startup: the time to the main window's first frame, when asked.
    TFirstFrameReport::WatchIfAsked(startup.MainForm());
    startup.Run();
    return QApplication::exec();
}
