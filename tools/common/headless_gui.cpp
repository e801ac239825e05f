/*
 * Fills in two environment variables that Qt reads at startup, leaving values the caller has set.
 */
#include "headless_gui.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <unistd.h>

void UseOffscreenUnlessChosen() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    // The user ID in the name keeps users of one temp folder apart.
    const QString runtime = QDir::tempPath() + QStringLiteral("/stikora-runtime-") +
                            QString::number(qulonglong(getuid()));
    // The variable is set just when the folder exists and is restricted to its owner, as Qt
    // expects of a runtime folder.
    if (QDir().mkpath(runtime) &&
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner))
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
}
