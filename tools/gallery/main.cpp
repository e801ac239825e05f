// stikora-gallery: opens every kind of dialog of the toolkit with sample content, one
// after another, over a phone-sized window. With --shot DIR it saves a picture of each
// into DIR and quits; without, each opens when the previous one has been closed.
#include "gallery_samples.h"
#include "tool_command_line.h"

#include "dialogs/as_dialog.h"
#include "dialogs/as_dialog_form.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {
// A stand-in for the application's main window: what the dialogs dim and cover.
class TBackdrop : public QWidget {
public:
    TBackdrop() {
        setWindowTitle(QStringLiteral("Stikora dialogs"));
        resize(400, 800);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0xF4, 0xF4, 0xF4));
        painter.fillRect(QRect(0, 0, width(), 56), QColor::fromRgba(TAsDialog::Color));
        painter.setPen(Qt::white);
        QFont font = painter.font();
        font.setPointSize(14);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(QRect(16, 0, width() - 32, 56), Qt::AlignVCenter,
                         QStringLiteral("Templates"));
        font.setBold(false);
        font.setPointSize(11);
        painter.setFont(font);
        painter.setPen(QColor(0x30, 0x30, 0x30));
        for (int i = 0; i < 9; ++i) {
            // Rows start at 72 and repeat every 64 pixels, each 56 high, which leaves gaps of 8.
            // The ninth ends at 72 + 8 * 64 + 56 = 640, inside the default height of 800; a lower
            // window cuts the rest off.
            const QRect row(16, 72 + i * 64, width() - 32, 56);
            painter.fillRect(row, Qt::white);
            painter.drawText(row.adjusted(12, 0, 0, 0), Qt::AlignVCenter,
                             QStringLiteral("Shelf label %1").arg(i + 1));
        }
    }
};

// Runs the samples in order; each starts when the host of the previous one is gone.
class TGallery : public QObject {
public:
    TGallery(QWidget* window, QString shotDir)
        : FWindow(window), FShotDir(std::move(shotDir)), FSamples(GallerySamples()) {}

    void Start() {
        // The zero timer puts the first step into the event loop, which main enters only after
        // this call. Run directly, an empty sample list would call quit() before exec(), where it
        // has no effect.
        QTimer::singleShot(0, this, [this] { Next(); });
    }

private:
    // findChildren searches the window's whole tree. A host that is still in it but already hidden
    // counts as closed, so null means that no dialog is showing.
    TInternalAsDialogForm* OpenHost() const {
        const auto hosts = FWindow->findChildren<TInternalAsDialogForm*>();
        for (TInternalAsDialogForm* host : hosts)
            if (host->isVisible())
                return host;
        return nullptr;
    }

    // One round of the cycle: Next opens a sample, Opened looks at it 600 ms later, and Wait polls
    // until it is gone, raises FIndex and schedules Next again. Past the last sample the
    // application ends instead.
    void Next() {
        if (FIndex >= FSamples.size()) {
            if (!FShotDir.isEmpty())
                std::printf("%d pictures in %s\n", int(FSamples.size()), qPrintable(FShotDir));
            QApplication::quit();
            return;
        }
        const TGallerySample& sample = FSamples.at(FIndex);
        std::printf("%s\n", qPrintable(sample.Name));
        // Flushed at once, so the name is out before the dialog opens even when stdout is a
        // buffered pipe.
        std::fflush(stdout);
        sample.Open();
        // Wait for the delayed re-layout and its slide to settle before looking.
        QTimer::singleShot(600, this, [this] { Opened(); });
    }

    void Opened() {
        FHost = OpenHost();
        if (!FShotDir.isEmpty()) {
            // The number counts from 1 and is padded to two digits, which keeps the files in
            // sample order: index 0 with the name "form" gives "01-form.png".
            const QString file =
                QDir(FShotDir).filePath(QStringLiteral("%1-%2.png")
                                            .arg(FIndex + 1, 2, 10, QLatin1Char('0'))
                                            .arg(FSamples.at(FIndex).Name));
            if (!Shot().save(file))
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            // Closed only after the picture is taken; without --shot the user closes it. FHost is
            // null when the sample left no visible host.
            if (FHost)
                FHost->CloseDialog(mrCancel);
        }
        Wait();
    }

    // On a real display, what the X server shows; offscreen, what the widgets draw.
    QPixmap Shot() const {
        QScreen* screen = FWindow->screen();
        if (QGuiApplication::platformName() == QLatin1String("offscreen") || !screen)
            return FWindow->grab();
        return screen->grabWindow(FWindow->winId());
    }

    // Until the dialog (and any it opened) is gone.
    void Wait() {
        // A host that is hidden but not yet deleted still sets FHost. The next line then replaces
        // it with a visible host or null, so it costs one more poll at most.
        if (FHost || OpenHost()) {
            FHost = OpenHost();
            QTimer::singleShot(100, this, [this] { Wait(); });
            return;
        }
        // The index moves on only here, because Opened still needs it for the file name.
        ++FIndex;
        QTimer::singleShot(350, this, [this] { Next(); });
    }

    QWidget* FWindow;
    QString FShotDir;
    QList<TGallerySample> FSamples;
    qsizetype FIndex = 0;
    // Turns null by itself when the host is deleted, so a poll cannot meet a dangling pointer.
    QPointer<TInternalAsDialogForm> FHost;
};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("stikora-gallery"));
    TToolCommandLine commandLine(
        QStringLiteral("Shows every dialog of the toolkit with sample content."));
    const QCommandLineOption shot(QStringLiteral("shot"),
                                  QStringLiteral("Save a PNG of each dialog into <dir> and quit."),
                                  QStringLiteral("dir"));
    const QCommandLineOption dark(QStringLiteral("dark"), QStringLiteral("Use the dark look."));
    const QCommandLineOption size(
        QStringLiteral("size"),
        QStringLiteral("Window size, e.g. 800x400, each at least 200 (default 400x800)."),
        QStringLiteral("WxH"), QStringLiteral("400x800"));
    for (const QCommandLineOption& option : {shot, dark, size})
        commandLine.AddOption(option);
    // A value here is the exit code of a run that ends with the parsing.
    if (const std::optional<int> end = commandLine.Parse(QApplication::arguments()))
        return *end;
    const QCommandLineParser& parser = commandLine.Parser();

    const QString shotDir = parser.value(shot);
    if (!shotDir.isEmpty() && !QDir().mkpath(shotDir)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(shotDir));
        return 1;
    }
    // These statics are set before the window is shown, as the backdrop paints its title bar in
    // this colour.
    TAsDialog::Color = 0xFF4682B4;
    TAsDialog::FontSize = 11;
    TAsDialog::DialogStyle = TAsDialogStyle::dsMix;
    TAsDialog::Shadows = true;
    if (parser.isSet(dark)) {
        TAsDialog::DarkTheme = true;
        TAsDialog::DarkThemeColor = 0xFF2B2B2B;
    }
    // "800x400" gives 800 and 400. A missing or non-numeric part becomes 0 and fails the minimum
    // below, and "800x400x2" fails on its three parts.
    const QStringList extent = parser.value(size).split(QLatin1Char('x'));
    const int width = extent.value(0).toInt();
    const int height = extent.value(1).toInt();
    if (extent.size() != 2 || width < 200 || height < 200) {
        std::fprintf(stderr, "--size wants WxH, each at least 200\n");
        return 1;
    }
    // Declared before the gallery, which keeps a plain pointer to it, so the window is destroyed
    // last.
    TBackdrop window;
    window.resize(width, height);
    window.show();
    TAsDialog::ApplicationWindow = &window;
    TGallery gallery(&window, shotDir);
    gallery.Start();
    return QApplication::exec();
}
