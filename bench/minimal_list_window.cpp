// The smallest Qt Widgets program that shows a list in a window: bench_startup's yardstick
// for the label application's start-up time and memory.
#include "app/first_frame_report.h"

#include <QApplication>
#include <QListWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QListWidget list;
    for (int i = 1; i <= 20; ++i)
        list.addItem(QStringLiteral("Template %1").arg(i));
    list.resize(400, 800);
    TFirstFrameReport::WatchIfAsked(&list);
    list.show();
    return QApplication::exec();
}
