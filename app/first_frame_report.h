#pragma once

// The start-up figure of bench_startup's programs. With STIKORA_REPORT_FIRST_FRAME set, once
// the first frame of the watched window has been painted the program prints one line
//   first frame <ms since process start> rss <KiB> webengine <0|1> media <0|1>
// and quits. The time counts from the kernel's start time of the process (/proc/self/stat,
// clock ticks), so loading the shared libraries is included. webengine: libQt6WebEngineCore
// is mapped; media: a multimedia backend plugin is loaded, as any camera or player loads one.
// Header-only so that the application and the minimal comparison program share it.
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <unistd.h>

class TFirstFrameReport : public QObject {
public:
    // Watches window's first frame when the environment asks for it; otherwise does nothing.
    static void WatchIfAsked(QWidget* window) {
        if (qEnvironmentVariableIsSet("STIKORA_REPORT_FIRST_FRAME"))
            QCoreApplication::instance()->installEventFilter(new TFirstFrameReport(window));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The window itself may get no paint event when opaque children cover it: any widget
        // of the window counts. The rest of the frame (the other widgets, the flush) is done
        // in the same pass of the event loop, so the report is queued behind it.
        if (!FSeen && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == FWindow) {
            FSeen = true;
            QMetaObject::invokeMethod(
                this, [this] { Report(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    explicit TFirstFrameReport(QWidget* window) : QObject(window), FWindow(window) {}

    void Report() {
        QCoreApplication::instance()->removeEventFilter(this);
        const QByteArray maps = ReadProc("/proc/self/maps");
        std::printf("first frame %.1f rss %lld webengine %d media %d\n", MsSinceProcessStart(),
                    RssKiB(), int(maps.contains("libQt6WebEngineCore")),
                    int(maps.contains("/plugins/multimedia/")));
        std::fflush(stdout);
        QCoreApplication::quit();
    }

    static QByteArray ReadProc(const char* path) {
        QFile file(QString::fromLatin1(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static double MsSinceProcessStart() {
        // starttime is field 22, after the command name, which may hold blanks and ')'.
        const QByteArray stat = ReadProc("/proc/self/stat");
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        const double startMs = fields.value(19).toDouble() * 1000.0 / double(sysconf(_SC_CLK_TCK));
        timespec now{};
        clock_gettime(CLOCK_BOOTTIME, &now);
        return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6 - startMs;
    }

    static long long RssKiB() {
        for (const QByteArray& line : ReadProc("/proc/self/status").split('\n'))
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        return -1;
    }

    QPointer<QWidget> FWindow;
    bool FSeen = false;
};
