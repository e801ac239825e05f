/*
 * Keeps one process-wide answer behind a mutex, made on first use and replaceable at run time.
 * Callers get their own shared_ptr, so a replaced answer lives until its last user lets go.
 */
#include "compositing.h"

#include "desktop_compositing.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex& CompositingMutex() {
    static QMutex mutex;
    return mutex;
}

std::shared_ptr<const TCompositing>& InstalledCompositing() {
    static std::shared_ptr<const TCompositing> compositing;
    return compositing;
}

} // namespace

std::shared_ptr<const TCompositing> Compositing() {
    const QMutexLocker lock(&CompositingMutex());
    std::shared_ptr<const TCompositing>& installed = InstalledCompositing();
    if (!installed)
        installed = std::make_shared<TDesktopCompositing>();
    return installed;
}

std::shared_ptr<const TCompositing>
InstallCompositing(std::shared_ptr<const TCompositing> compositing) {
    const QMutexLocker lock(&CompositingMutex());
    // The swap leaves the previous pointer in the parameter, null if none was held.
    std::swap(InstalledCompositing(), compositing);
    return compositing;
}
