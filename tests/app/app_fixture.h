#pragma once

#include "../support/no_bluetooth.h"
#include "dialogs/as_dialog.h"
#include "dialogs/as_dialog_form.h"
#include "dialogs/controls/as_button.h"
#include "platform/fixed_folders.h"
#include "settings/app_settings.h"
#include "settings/simple_theme_param.h"

#include <QListWidget>
#include <QScrollArea>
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

// The newest dialog of the given kind showing over `window`; null while there is none.
inline TInternalAsDialogForm* DialogOver(const QWidget* window, TAsDialogType kind) {
    TInternalAsDialogForm* found = nullptr;
    for (TInternalAsDialogForm* host : window->findChildren<TInternalAsDialogForm*>())
        if (host->DialogType() == kind && host->isVisible())
            found = host;
    return found;
}

// Double-clicks entry `row` of the window's template list, presses entry `menuEntry` of
// the item menu ("Generate Label" 0, "Edit" 1) and returns the input dialog it opens; null
// (with the test failed) when something does not show.
inline TInternalAsDialogForm* OpenFromItemMenu(QWidget* window, int row, int menuEntry) {
    auto* list = window->findChild<QListWidget*>(QStringLiteral("lvTemplates"));
    const QPoint at = list->visualItemRect(list->item(row)).topLeft() + QPoint(80, 20);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    TInternalAsDialogForm* host = nullptr;
    [&] {
        QTRY_VERIFY(DialogOver(window, TAsDialogType::dtMenu));
        ClickCentre(DialogOver(window, TAsDialogType::dtMenu)
                        ->sbInputControls->widget()
                        ->findChild<TAsButton*>(QStringLiteral("btnMenuEntry%1").arg(menuEntry)));
        QTRY_VERIFY((host = DialogOver(window, TAsDialogType::dtInputQuery)));
    }();
    return host;
}
