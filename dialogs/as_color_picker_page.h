#pragma once

#include "dialogs/as_dialog_page.h"
#include "dialogs/as_dialog_types.h"

class TAsColorPanel;
class TInternalAsDialogForm;

// The colour picker: a colour panel filling the host's sbColorPicker page (on
// pnlColors) and the colour box bxColor below it, which shows every pick. OK reports
// the box's colour.
class TAsColorPickerPage : public TAsDialogPage {
    Q_OBJECT
public:
    // `onAccept` may be empty.
    TAsColorPickerPage(TInternalAsDialogForm& host, QRgb selColor, TAsAcceptColorProc onAccept);
    ~TAsColorPickerPage() override;

    // Shows the page with the box at its designed height.
    void Build();
    // The colour the box shows.
    QRgb BoxColor() const { return FBoxColor; }

    // What the caller's step raises is dropped.
    void Finish(bool accepted) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The panel fills the page above the box; runs whenever the page changes size.
    void Arrange();
    void ShowInBox(QRgb color);
    void PaintBox();

    TInternalAsDialogForm& FHost;
    // Owned: a child of the host's pnlColors, deleted with the page.
    TAsColorPanel* FPanel = nullptr;
    QRgb FBoxColor = 0;
    TAsAcceptColorProc FOnAccept;
};
