#pragma once

#include "dialogs/as_dialog.h"
#include "platform/fixed_folders.h"
#include "settings/app_settings.h"
#include "settings/simple_theme_param.h"

#include <QTest>
#include <QWidget>
#include <memory>

// The process-wide state a window test starts from: settings kept in `folder` and loaded,
// the theme and the dialogs' colour as at a fresh start.
inline void StartAsFresh(const QString& folder) {
    InstallAppSettings(
        std::make_unique<TAppSettings>(std::make_shared<TFixedFolders>(folder), nullptr))
        .Load();
    ThemeParam() = TSimpleThemeParam();
    TAsDialog::Color = ThemeParam().color;
}

// A left click in the middle of `widget`, which must exist.
inline void ClickCentre(QWidget* widget) {
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}
