#pragma once

#include "dialogs/as_dialog_page.h"

#include <functional>

class TAsButton;
class TAsMenuParams;
class TInternalAsDialogForm;
class QWidget;

// The menu: a headline, a picture, chart or web view, and one button per entry, on the
// host's sbInputControls page. A tap on an entry closes the menu as accepted and runs
// the entry's handlers. The menu is the caller's unless it says AutoDispose.
class TAsMenuPage : public TAsDialogPage {
    Q_OBJECT
public:
    TAsMenuPage(TInternalAsDialogForm& host, TAsMenuParams* menu);
    ~TAsMenuPage() override;

    // Builds the entries and sizes the box to them.
    void Build();

    bool ClosesOnBackgroundTap() const override { return true; }
    void Closing() override;

private:
    QWidget* Content() const;
    TAsButton* NewEntry(const TAsMenuParams& menu, int index, QWidget* page);
    void EntryClicked(TAsButton* button);
    void BannerTextClicked();
    // Hides the menu, runs the caller's steps, closes with the OK result.
    void RunHandler(const std::function<void()>& steps);

    TInternalAsDialogForm& FHost;
    TAsMenuParams* FMenu = nullptr;
};
