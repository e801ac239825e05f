#pragma once

// Lets browser menus show their page in a QtWebEngine view. QtWebEngine wants
// Qt::AA_ShareOpenGLContexts set before the QApplication exists (and, as root,
// QTWEBENGINE_DISABLE_SANDBOX=1); the program does both before calling this.
void InstallAsMenuWebEngine();
