/*
 * Holds one process-wide service under a mutex. The lock covers only the lookup or swap, not the
 * use of the service, and a replaced service stays alive while a caller still holds its pointer.
 */
#include "message_box.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex& ServiceMutex() {
    static QMutex mutex;
    return mutex;
}

std::shared_ptr<TMessageBoxService>& InstalledService() {
    static std::shared_ptr<TMessageBoxService> service;
    return service;
}

} // namespace

std::shared_ptr<TMessageBoxService> MessageBoxService() {
    const QMutexLocker lock(&ServiceMutex());
    return InstalledService();
}

std::shared_ptr<TMessageBoxService>
InstallMessageBoxService(std::shared_ptr<TMessageBoxService> service) {
    const QMutexLocker lock(&ServiceMutex());
    std::swap(InstalledService(), service);
    return service;
}
