/*
 * Offers two file browser samples that share one temporary folder, the second narrowed to picture
 * patterns. The folder is filled when a sample is first opened, not when the list is built, since
 * SampleFolder runs inside the callbacks. Later openings reuse the folder as it then stands.
 */
#include "gallery_files_samples.h"

#include "dialogs/as_dialog.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

namespace {
QImage Picture(QColor back, QColor front) {
    QImage image(120, 90, QImage::Format_RGB32);
    image.fill(back);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(front);
    // The circle spans x 17 to 73 and the block below starts at 70, so the block, painted last,
    // covers a sliver of it.
    painter.drawEllipse(QPoint(45, 45), 28, 28);
    painter.setBrush(front.darker(140));
    painter.drawRect(70, 30, 36, 44);
    return image;
}

// Made once per run: folders, two pictures, a text file named like a picture and a few
// other files.
QString SampleFolder() {
    // Static, because QTemporaryDir deletes its directory when destroyed and the browser needs the
    // files after this call.
    static QTemporaryDir folder;
    // Only the initialiser matters: a static is set up once, so the folder is not filled again on
    // the next call.
    static const bool made = [] {
        const QDir dir(folder.path());
        for (const char* name : {"Invoices", "Labels", "Photos"})
            dir.mkpath(QString::fromLatin1(name));
        Picture(QColor(0xE8, 0xF0, 0xF8), QColor(0x46, 0x82, 0xB4))
            .save(dir.filePath(QStringLiteral("shelf-58x40.png")));
        Picture(QColor(0xFF, 0xF3, 0xE0), QColor(0xFA, 0x80, 0x72))
            .save(dir.filePath(QStringLiteral("logo.jpg")));
        // broken.png gets the same plain text as the rest, so it passes the *.png pattern but
        // cannot be decoded.
        for (const char* name : {"notes.txt", "price-list.csv", "templates.db", "broken.png"}) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            if (file.open(QIODevice::WriteOnly))
                file.write("sample");
        }
        return true;
    }();
    Q_UNUSED(made);
    return folder.path();
}
} // namespace

QList<TGallerySample> FilesSamples() {
    QList<TGallerySample> samples;
    samples << TGallerySample{QStringLiteral("file-browser"), [] {
                                  TAsDialog::ShowFileBrowser(QStringLiteral("Select file"), {},
                                                             SampleFolder());
                              }};
    samples << TGallerySample{QStringLiteral("file-browser-pictures"), [] {
                                  TAsDialog::ShowFileBrowser(QStringLiteral("Pictures"), {},
                                                             SampleFolder(),
                                                             QStringLiteral("*.png;*.jpg"));
                              }};
    return samples;
}
