/*
 * Makes the keyring's asynchronous jobs look like plain calls. Write, Read and Remove first check
 * that asking is possible, then build a job and hand it to Run, which spins a local event loop
 * until the job finishes or the time limit passes. A time-out sets FUnresponsive, after which all
 * three fail at once for the life of the object.
 */
#include "keychain_secret_store.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <qt6keychain/keychain.h>

TKeychainSecretStore::TKeychainSecretStore(QString service, int timeoutMs)
    : FService(std::move(service)), FTimeoutMs(timeoutMs) {}

bool TKeychainSecretStore::Run(QKeychain::Job* job,
                               const std::function<void(QKeychain::Job&)>& onFinished) {
    // The job deletes itself when it finishes; the application object owns it until
    // then, so one abandoned after a time-out is still released at exit.
    job->setAutoDelete(true);
    // Without a keyring the job must fail, not fall back to storing the secret unencrypted.
    job->setInsecureFallback(false);
    bool finished = false, succeeded = false;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    // With the loop as context, the connection ends when Run returns, so a job that finishes late
    // cannot touch these locals.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* done) {
        finished = true;
        succeeded = done->error() == QKeychain::NoError;
        if (succeeded)
            onFinished(*done);
        loop.quit();
    });
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    job->start();
    limit.start(FTimeoutMs);
    // Skipped if the job has finished already, as a quit before exec would be lost. User input is
    // held back so that no click starts another action during the wait.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished)
        FUnresponsive = true;
    return succeeded;
}

namespace {
bool CanAsk(bool unresponsive) {
    QCoreApplication* app = QCoreApplication::instance();
    return !unresponsive && app && QThread::currentThread() == app->thread();
}
} // namespace

bool TKeychainSecretStore::Write(const QString& name, const QString& secret) {
    if (!CanAsk(FUnresponsive))
        return false;
    auto* job = new QKeychain::WritePasswordJob(FService, QCoreApplication::instance());
    job->setKey(name);
    job->setTextData(secret);
    return Run(job, [](QKeychain::Job&) {});
}

std::optional<QString> TKeychainSecretStore::Read(const QString& name) {
    if (!CanAsk(FUnresponsive))
        return std::nullopt;
    auto* job = new QKeychain::ReadPasswordJob(FService, QCoreApplication::instance());
    job->setKey(name);
    QString secret;
    if (!Run(job, [&secret](QKeychain::Job& done) {
            secret = static_cast<QKeychain::ReadPasswordJob&>(done).textData();
        }))
        return std::nullopt;
    return secret;
}

bool TKeychainSecretStore::Remove(const QString& name) {
    if (!CanAsk(FUnresponsive))
        return false;
    auto* job = new QKeychain::DeletePasswordJob(FService, QCoreApplication::instance());
    job->setKey(name);
    return Run(job, [](QKeychain::Job&) {});
}
