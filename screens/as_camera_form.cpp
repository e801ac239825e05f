/*
 * Ties a frame source to the life of a modal window: showing starts it, leaving the foreground
 * stops it, and closing stops it and starts the timer that deletes the window. A derived class
 * must call SetSource before the first show, since showEvent and done use FSource directly.
 * Because the window deletes itself, it has to live on the heap.
 */
#include "as_camera_form.h"

#include "frame_source.h"

#include <QGuiApplication>
#include <QLabel>
#include <QTimer>

TAsCameraForm::TAsCameraForm(QWidget* parent) : QDialog(parent) {
    setModal(true);
    QPalette look = palette();
    look.setColor(QPalette::Window, Qt::black);
    setPalette(look);
    setAutoFillBackground(true);
    tmrSelfDestruct = new QTimer(this);
    tmrSelfDestruct->setObjectName(QStringLiteral("tmrSelfDestruct"));
    tmrSelfDestruct->setInterval(500);
    connect(tmrSelfDestruct, &QTimer::timeout, this, [this] {
        tmrSelfDestruct->stop();
        deleteLater();
    });
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            &TAsCameraForm::ApplicationStateChanged);
    // Quitting can come while the window is still open, without a call to done, so the source is
    // stopped here too.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (FSource)
            FSource->Stop();
    });
}

void TAsCameraForm::SetSource(TFrameSource* source) {
    FSource = source;
    FSource->setParent(this);
    connect(FSource, &TFrameSource::FrameReady, this, &TAsCameraForm::HandleFrame);
}

void TAsCameraForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Shown again within the 500 ms before its deletion, the window leaves the source stopped.
    if (FClosing)
        return;
    FSource->Start();
    Shown();
}

void TAsCameraForm::done(int result) {
    // Closing and Escape reach this method through QDialog's reject. The base call hides the
    // window and emits its signals first, so their handlers still see Closing() as false; the flag
    // then lets the shutdown below run only once.
    QDialog::done(result);
    if (FClosing)
        return;
    FClosing = true;
    FSource->Stop();
    Closed();
    tmrSelfDestruct->start();
}

void TAsCameraForm::ApplicationStateChanged(Qt::ApplicationState state) {
    if (!FSource)
        return;
    if (state != Qt::ApplicationActive) {
        FSource->Stop();
        return;
    }
    // Back in front with the window still open: the camera runs again, or the window would
    // stay open on a frozen picture.
    if (isVisible() && !FClosing && !FSource->IsActive())
        FSource->Start();
}

QLabel* TAsCameraForm::NewNotice(const QString& text, QWidget* parent) {
    auto* notice = new QLabel(text, parent);
    notice->setAlignment(Qt::AlignCenter);
    notice->setWordWrap(true);
    notice->setStyleSheet(QStringLiteral("color: white; font-size: 16pt;"));
    return notice;
}

QLabel* TAsCameraForm::NewTitle(const QString& text, QWidget* parent) {
    auto* title = new QLabel(text, parent);
    QFont font = title->font();
    font.setPointSize(20);
    title->setFont(font);
    title->setStyleSheet(QStringLiteral("color: white;"));
    return title;
}
