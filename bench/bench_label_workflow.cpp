// The label workflow of the main window in one process, offscreen: the reference back-office
// in-process, the real window and dialog, and a loopback TCP listener as the printer.
//
//   LabelPreview   the search's answer reaching the window (the item list filled) to the
//                  preview of the first item painted
//   PrintToPrinter "Print" pressed to the first byte at the printer's socket
//   Soak           labels printed in a row through the dialog (automatic printing), resident
//                  memory sampled every 100 labels; STIKORA_SOAK_LABELS sets how many (1000)
//
// Each print includes the dialog's 500 ms pause on the worker, so the soak takes minutes.

#include "../tests/support/no_bluetooth.h"
#include "../tests/support/template_store.h"
#include "app/main_form.h"
#include "backoffice_server.h"
#include "dialogs/as_dialog.h"
#include "dialogs/as_dialog_form.h"
#include "dialogs/controls/as_picture_view.h"
#include "headless_gui.h"
#include "platform/fixed_folders.h"
#include "service/rest_module.h"
#include "settings/app_settings.h"
#include "settings/simple_theme_param.h"
#include "templates/database_module.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

const QString kShelfFields = QStringLiteral("Description,30,CENTER,NORMAL,NONE\r\n"
                                            "Barcode,20,CENTER,NORMAL,Code128\r\n"
                                            "Price,30,RIGHT,NORMAL,NONE\r\n");

// Resident memory of this process in KiB.
qint64 ResidentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Runs the event loop until `done` holds; false after `timeoutMs`.
bool RunUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// A printer that takes everything and notes when a connection's first byte arrives.
class TListeningPrinter : public QObject {
public:
    TListeningPrinter() {
        FServer.listen(QHostAddress::LocalHost);
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = FServer.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                    if (!FFirstByte.isValid())
                        FFirstByte.start();
                    FBytes += socket->readAll().size();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    quint16 Port() const { return FServer.serverPort(); }
    void Arm() { FFirstByte.invalidate(); }
    // Started at the first byte since Arm.
    const QElapsedTimer& FirstByte() const { return FFirstByte; }
    qint64 Bytes() const { return FBytes; }

private:
    QTcpServer FServer;
    QElapsedTimer FFirstByte;
    qint64 FBytes = 0;
};

class TWorkflow {
public:
    TWorkflow() {
        InstallAppSettings(
            std::make_unique<TAppSettings>(std::make_shared<TFixedFolders>(FDir.path()), nullptr))
            .Load();
        ThemeParam() = TSimpleThemeParam();
        FServer = std::make_unique<TBackOfficeServer>(FDir.filePath(QStringLiteral("office.db")));
        const quint16 port = FServer->Listen(0);
        FClient = std::make_unique<TRestModule>([port] {
            return TServiceSettings{QStringLiteral("127.0.0.1:%1").arg(port),
                                    QStringLiteral("GetItems"), QStringLiteral("Search"), QString(),
                                    QString()};
        });
        AppSettings().SetNetworkPrinters(
            QStringLiteral("Bench|tcp://127.0.0.1:%1").arg(FPrinter.Port()));
        AppSettings().SetSelectedPrinter(0);
        FForm = std::make_unique<TMainForm>(
            std::make_shared<TNoBluetooth>(),
            std::make_unique<TDatabaseModule>(
                MakeStore(FDir, {Template(1, QStringLiteral("Shelf"), 350, 450, kShelfFields)})));
        FForm->SetRestModule(FClient.get());
        // The listener never answers: the link's wait for a reply is kept short.
        FForm->SetPrinterTimeouts(20, 0);
        FForm->show();
        auto* list = FForm->findChild<QListWidget*>(QStringLiteral("lvTemplates"));
        list->setCurrentRow(0);
        list->currentItem()->setSelected(true);
    }

    // Dialog hosts still alive, shown or waiting for their end.
    int Hosts() const { return int(FForm->findChildren<TInternalAsDialogForm*>().size()); }

    TInternalAsDialogForm* Dialog() const {
        TInternalAsDialogForm* found = nullptr;
        for (TInternalAsDialogForm* host : FForm->findChildren<TInternalAsDialogForm*>())
            if (host->DialogType() == TAsDialogType::dtInputQuery && host->isVisible())
                found = host;
        return found;
    }

    TInternalAsDialogForm* Open() {
        FForm->GenerateLabelDialog();
        TInternalAsDialogForm* host = nullptr;
        RunUntil([&] { return (host = Dialog()) != nullptr; });
        return host;
    }

    template <typename T> static T* Control(TInternalAsDialogForm* host, int index) {
        for (T* control : host->findChildren<T*>())
            if (control->objectName().startsWith(QLatin1String("ctl")) &&
                control->property("tag").toInt() == index)
                return control;
        return nullptr;
    }

    // Starts the search as the toolkit does when the typing pauses.
    static void Search(TInternalAsDialogForm* host, const QString& text) {
        Control<QLineEdit>(host, 0)->setText(text);
        auto* pause = host->findChild<QTimer*>(QStringLiteral("tmrSearchBox"));
        QMetaObject::invokeMethod(pause, "timeout", Qt::DirectConnection);
        pause->stop();
    }

    TListeningPrinter& Printer() { return FPrinter; }

private:
    TListeningPrinter FPrinter;
    QTemporaryDir FDir;
    std::unique_ptr<TBackOfficeServer> FServer;
    std::unique_ptr<TRestModule> FClient;
    std::unique_ptr<TMainForm> FForm;
};

// Made on first use; ended before the application object.
std::unique_ptr<TWorkflow> GWorkflow;

TWorkflow& Workflow() {
    if (!GWorkflow)
        GWorkflow = std::make_unique<TWorkflow>();
    return *GWorkflow;
}

// Notes when a picture view paints a picture.
class TPaintWatch : public QObject {
public:
    void Arm() { FPainted.invalidate(); }
    // Started at the first paint with a picture since Arm.
    const QElapsedTimer& Painted() const { return FPainted; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !FPainted.isValid() &&
            !static_cast<TAsPictureView*>(watched)->Picture().isNull())
            FPainted.start();
        return false;
    }

private:
    QElapsedTimer FPainted;
};

void LabelPreview(benchmark::State& state) {
    TWorkflow& workflow = Workflow();
    AppSettings().SetAutoprint(false);
    TInternalAsDialogForm* host = workflow.Dialog() ? workflow.Dialog() : workflow.Open();
    auto* items = TWorkflow::Control<QComboBox>(host, 1);
    auto* preview = TWorkflow::Control<TAsPictureView>(host, 4);
    TPaintWatch watch;
    preview->installEventFilter(&watch);
    QElapsedTimer answered;
    QObject::connect(items->model(), &QAbstractItemModel::rowsInserted, &watch, [&answered] {
        if (!answered.isValid())
            answered.start();
    });
    int round = 0;
    for (auto _ : state) {
        answered.invalidate();
        watch.Arm();
        // Alternate, so that every round lists and draws anew.
        TWorkflow::Search(host, round++ % 2 ? QStringLiteral("tulip") : QStringLiteral("rose"));
        if (!RunUntil([&] { return watch.Painted().isValid(); })) {
            state.SkipWithError("no preview painted");
            break;
        }
        // Both clocks run: the earlier started one has run longer.
        state.SetIterationTime(double(answered.nsecsElapsed() - watch.Painted().nsecsElapsed()) /
                               1e9);
    }
}
BENCHMARK(LabelPreview)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void PrintToPrinter(benchmark::State& state) {
    TWorkflow& workflow = Workflow();
    AppSettings().SetAutoprint(false);
    for (auto _ : state) {
        TInternalAsDialogForm* host = workflow.Dialog() ? workflow.Dialog() : workflow.Open();
        TWorkflow::Search(host, QStringLiteral("tulip"));
        auto* preview = TWorkflow::Control<TAsPictureView>(host, 4);
        if (!RunUntil([&] { return !preview->Picture().isNull(); })) {
            state.SkipWithError("no preview");
            break;
        }
        workflow.Printer().Arm();
        QElapsedTimer pressed;
        pressed.start();
        QMetaObject::invokeMethod(host->btnOK, "Clicked", Qt::DirectConnection);
        if (!RunUntil([&] { return workflow.Printer().FirstByte().isValid(); })) {
            state.SkipWithError("nothing reached the printer");
            break;
        }
        state.SetIterationTime(
            double(pressed.nsecsElapsed() - workflow.Printer().FirstByte().nsecsElapsed()) / 1e9);
        // The dialog reopens after the print.
        QPointer<TInternalAsDialogForm> old(host);
        RunUntil([&] { return workflow.Dialog() && workflow.Dialog() != old.data(); });
    }
}
BENCHMARK(PrintToPrinter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void Soak(benchmark::State& state) {
    TWorkflow& workflow = Workflow();
    AppSettings().SetAutoprint(true);
    const int labels = qEnvironmentVariableIntValue("STIKORA_SOAK_LABELS") > 0
                           ? qEnvironmentVariableIntValue("STIKORA_SOAK_LABELS")
                           : 1000;
    for (auto _ : state) {
        qint64 first = 0;
        qint64 low = 0;
        qint64 high = 0;
        for (int label = 1; label <= labels; ++label) {
            TInternalAsDialogForm* host = workflow.Dialog() ? workflow.Dialog() : workflow.Open();
            QPointer<TInternalAsDialogForm> old(host);
            TWorkflow::Search(host, label % 2 ? QStringLiteral("tulip") : QStringLiteral("rose"));
            if (!RunUntil([&] { return workflow.Dialog() && workflow.Dialog() != old.data(); })) {
                state.SkipWithError("the dialog did not reopen after a print");
                return;
            }
            if (label % 100 == 0) {
                const qint64 rss = ResidentKiB();
                std::printf("label %5d  resident %lld KiB  dialog hosts %d  windows %d\n", label,
                            static_cast<long long>(rss), workflow.Hosts(),
                            int(QApplication::topLevelWidgets().size()));
                std::fflush(stdout);
                if (first == 0)
                    first = low = high = rss;
                low = std::min(low, rss);
                high = std::max(high, rss);
            }
        }
        state.counters["labels"] = labels;
        state.counters["rss_first_KiB"] = double(first);
        state.counters["rss_spread_pct"] = first > 0 ? 100.0 * double(high - low) / first : 0;
        state.counters["printer_bytes"] = double(workflow.Printer().Bytes());
    }
}
BENCHMARK(Soak)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    UseOffscreenUnlessChosen();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    GWorkflow.reset();
    return 0;
}
