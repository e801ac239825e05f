#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

class QWidget;

// "Share printers" of the main window's drawer: starts stikora-printer-app, this user's
// printers as IPP Everywhere printers, as a process of its own, and shows the ipp://
// addresses it prints. While it runs the same entry says where it is and offers to stop
// it. Lives as a child of the window (one per window); the process ends with it.
class TSharePrinters : public QObject {
    Q_OBJECT
public:
    // The window's sharing, made on first use.
    static TSharePrinters& Of(QWidget& window);
    // stikora-printer-app beside this program, else as the PATH finds it.
    static QString DefaultProgram();

    ~TSharePrinters() override;

    // Another program (tests) and its arguments after --port 0.
    void SetProgram(const QString& program, const QStringList& arguments = {});
    // Starts sharing, or, while it runs, shows where and asks whether to stop.
    void Open();
    void Start();
    void Stop();
    bool Running() const;
    // "127.0.0.1:PORT" once the program has said it; empty before.
    QString Listening() const { return FListening; }
    QStringList Addresses() const { return FAddresses; }
    // What the window shows: where it listens and the printers' addresses.
    QString Summary() const;

Q_SIGNALS:
    // The program said where it listens and which printers it shares.
    void Shared();
    // The program ended (stopped, or failed to start).
    void Ended();

private:
    explicit TSharePrinters(QWidget& window);
    void ReadOutput();
    void Finished();

    QPointer<QWidget> FWindow;
    QString FProgram;
    QStringList FArguments;
    QProcess* FProcess = nullptr;
    QByteArray FPending;
    QString FListening;
    QStringList FAddresses;
    // The addresses come a line each; they are shown once the lines have stopped coming.
    QTimer FSettled;
    bool FStopping = false;
};
