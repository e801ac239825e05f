#pragma once

#include "dialogs/as_dialog_types.h"

#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>

class QGraphicsDropShadowEffect;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPropertyAnimation;
class QPushButton;
class QScrollArea;
class QTimer;
class TAsDialogPage;
class TAsInputParams;
class TAsListViewDataParam;
class TAsListViewObjectParam;
class TAsListViewParams;
class TAsListViewRowParam;
class TAsSearchParams;
class TDataSet;
class TAsMenuParams;
class TAsRectangle;

// The look a dialog hands to the camera windows it opens (the barcode scanner, the photo
// window): its style sheet (empty: none), dark-theme flag, theme colour and dark-theme colour.
struct TAsBarcodeScanLook {
    QString Style;
    bool DarkTheme = false;
    QRgb Color = 0;
    QRgb DarkThemeColor = 0;
};
// Opens a barcode scanner that calls the reader once with the text it reads.
using TAsBarcodeScanProc =
    std::function<void(const TAsBarcodeScanLook&, std::function<void(const QString&)>)>;
// Opens a camera window that calls back once with the photo it takes; answers false,
// opening nothing, when the machine has no camera.
using TAsTakePhotoProc =
    std::function<bool(const TAsBarcodeScanLook&, std::function<void(const QImage&)>)>;

// The dialog host: shows exactly one dialog of the toolkit and destroys itself after it
// has finished. Created only by the TAsDialog entry points. It is an overlay over the
// application window (TAsDialog::ApplicationWindow) that dims it and takes all input
// while shown; without an application window it is a window of its own. It owns the
// box (title, button bar, look, place, keys, close order); what a kind shows inside the
// box is its page (as_dialog_page.h), which the host only shows and closes.
class TInternalAsDialogForm : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal BoxY READ BoxY WRITE SetBoxY)
public:
    using TAsDialogType = ::TAsDialogType;

    // `window`: the window to cover; none gives a top-level window.
    explicit TInternalAsDialogForm(QWidget* window = nullptr);
    ~TInternalAsDialogForm() override;

    // Look settings (copies of TAsDialog's).
    QRgb Color() const { return FColor; }
    void SetColor(QRgb value) { FColor = value; }
    TAsDialogStyle DialogStyle() const { return FDialogStyle; }
    void SetDialogStyle(TAsDialogStyle value) { FDialogStyle = value; }
    bool FullScreen() const { return FFullScreen; }
    void SetFullScreen(bool value) { FFullScreen = value; }
    TAsPressEffect PressEffect() const { return FPressEffect; }
    void SetPressEffect(TAsPressEffect value) { FPressEffect = value; }
    int FontSize() const { return FFontSize; }
    void SetFontSize(int value) { FFontSize = value; }
    bool Shadows() const { return FShadows; }
    void SetShadows(bool value) { FShadows = value; }
    bool DarkTheme() const { return FDarkTheme; }
    void SetDarkTheme(bool value) { FDarkTheme = value; }
    QRgb DarkThemeColor() const { return FDarkThemeColor; }
    // Re-applies the look at once.
    void SetDarkThemeColor(QRgb value);
    const QPixmap& Background() const { return FBackground; }
    void SetBackground(const QPixmap& value) { FBackground = value; }
    bool Transparent() const { return FTransparent; }
    // True reshapes the host into a pop-up window larger than the screen; false does
    // nothing.
    void SetTransparent(bool value);
    // A Qt style sheet applied to the host; empty: none.
    void SetStyleBook(const QString& styleSheet);
    TAsDialogType DialogType() const { return FDialogType; }

    // The kinds (as_dialog_form_kinds.cpp; the record forms are in as_record_forms.h).
    // Each ends by showing the host at once
    // (delay <= 0) or after the delay.
    void ShowMessage(const QString& Msg, TAsProc OnFinish, const QString& OkButton,
                     int ShowAfterMilliseconds);
    void ShowDialog(const QString& Msg, TAsCloseDialogProc ACloseDialogProc, TAsProc OnFinish,
                    const QString& OkButton, const QString& CancelButton,
                    int ShowAfterMilliseconds);
    // AException may be null.
    void ShowError(const QString& MethodName, const std::exception* AException, TAsProc OnFinish,
                   const QString& OkButton, int ShowAfterMilliseconds);
    void ShowMenu(const QString& Title, TAsMenuParams* MenuParams, TAsProc OnFinish,
                  int ShowAfterMilliseconds);
    // A list source that cannot be read raises its error; the host, never shown, then
    // goes away.
    void InputQuery(const QString& Title, TAsInputParams* aParams, TAsAcceptProc OnAccept,
                    TAsProc OnFinish, const QString& OkButton, const QString& CancelButton,
                    int ShowAfterMilliseconds);
    // The advanced search over DataSet's fields (as_dialog_form_search.cpp). OnAccept gets
    // the rows as one filter text, also when cancelled. The record set and the preset stay
    // the caller's, unless the preset says Autodispose; an unreadable lookup set raises
    // its error and the host, never shown, goes away.
    void ShowAdvancedSearch(const QString& Title, TDataSet* DataSet, TAsSearchParams* Preset,
                            TAsAcceptTextProc OnAccept, TAsProc OnFinish, const QString& OkButton,
                            const QString& CancelButton, int ShowAfterMilliseconds);
    // The list kinds (as_dialog_form_list.cpp); the options are the caller's unless their
    // AutoDispose is set. OnAccept gets the selected row's tag, -1 when none is selected.
    void ShowListView(const QString& Title, TAsListViewParams* aParams, TAsAcceptIndexProc OnAccept,
                      TAsProc OnFinish, const QString& OkButton, const QString& CancelButton,
                      int ShowAfterMilliseconds);
    void ShowListView(const QString& Title, TAsListViewObjectParam* aObjectParam,
                      TAsAcceptIndexProc OnAccept, TAsProc OnFinish, const QString& OkButton,
                      const QString& CancelButton, int ShowAfterMilliseconds);
    // Shows the window first, then loads the records, so that the loading shows.
    void ShowListViewData(const QString& Title, TAsListViewDataParam* aParam,
                          TAsAcceptIndexProc OnAccept, TAsProc OnFinish, const QString& OkButton,
                          const QString& CancelButton, int ShowAfterMilliseconds);
    // A blank Title takes aParam's.
    void ShowListViewRowDetail(const QString& Title, TAsListViewRowParam* aParam,
                               TAsAcceptIndexProc OnAccept, TAsProc OnFinish,
                               const QString& OkButton, const QString& CancelButton,
                               int ShowAfterMilliseconds);
    // The colour picker and the drawing board (as_dialog_form_pickers.cpp). OnAccept gets
    // the colour in the colour box; the drawing board's a new picture of the drawing when
    // accepted, else a null one.
    void ShowColorPicker(const QString& Title, QRgb SelColor, TAsAcceptColorProc OnAccept,
                         TAsProc OnFinish, const QString& OkButton, const QString& CancelButton,
                         int ShowAfterMilliseconds);
    void ShowDrawBoard(const QString& Title, TAsAcceptBitmapProc OnAccept, TAsProc OnFinish,
                       const QString& OkButton, const QString& CancelButton,
                       int ShowAfterMilliseconds);
    // The file browser (as_dialog_form_files.cpp): RootPath's folders and the files that
    // match SearchFilter (patterns separated by ";"; none: every file), a blank root
    // giving the downloads folder. OnAccept gets the selected file's full path, empty
    // when no row is selected.
    void ShowFileBrowser(const QString& Title, TAsAcceptTextProc OnAccept, TAsProc OnFinish,
                         const QString& RootPath, const QString& SearchFilter,
                         const QString& OkButton, const QString& CancelButton,
                         int ShowAfterMilliseconds);
    // The page shown; none for a message or a question.
    TAsDialogPage* Page() const { return FPage; }

    void StartSelfDestruction(int AfterMilliseconds);
    // Hides the host and runs the callbacks in the designed order (as_dialog_form.cpp).
    void CloseDialog(TModalResult ModalResult);

    // Platform notifications of the virtual keyboard (top edge in host coordinates).
    void VirtualKeyboardShown(qreal keyboardTop);
    void VirtualKeyboardHidden();
    qreal KeyboardY() const { return FKeyboardY; }

    // The box's height when it was last laid out (restored when the keyboard closes).
    int NaturalHeight() const { return FNaturalHeight; }
    void SetNaturalHeight(int value) { FNaturalHeight = value; }
    qreal BoxY() const;
    void SetBoxY(qreal value);

    // Shows the host: as an overlay raised over its window, or as a window.
    void ShowHost();

    // What the barcode button of a search box opens. The toolkit has no camera of its own:
    // the screens layer installs its scanner here; without one the code is typed into a
    // prompt.
    static inline TAsBarcodeScanProc BarcodeScanner;
    // What the camera tool of a picture parameter opens, installed by the screens layer
    // like the scanner; without one, or without a camera, the tool opens a picture file.
    static inline TAsTakePhotoProc PhotoTaker;

    // What the pages build the box with; the places and sizes are in
    // as_dialog_form_layout.cpp.
    // Shows `page` alone with the title and the button bar of one or two buttons.
    void PreparePage(QWidget* page, bool twoButtons);
    void HideAllPages();
    // Sizes the box to its message and places it in the window.
    void LayoutBox();
    // Centres the box at its height, capped to the window.
    void CenterBox();
    // Places the bars, the pages and the indicator inside the box.
    void ArrangeBox();
    // Size FontSize (points, when set), family from the style; what every text of the
    // box uses.
    QFont FormFont(bool bold = false) const;
    // CloseDialog for taps and keys: what it lets through is reported, never thrown
    // into the event loop.
    void CloseFromEvent(TModalResult ModalResult);
    // OK as if tapped (Enter in a form's last box): the page may still refuse it.
    void PressOk();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // Look and lifecycle (as_dialog_form.cpp), place and size (as_dialog_form_layout.cpp).
    void CreateParts();
    void ApplyLook();
    void LayoutSingleButton();
    void LayoutTwoButtons();
    void FitMessage();
    // The box's width in this window: narrower than the window when it stands upright,
    // narrower than the window is high when it lies on its side.
    int BoxWidth() const;
    void ShowAfter(int ShowAfterMilliseconds);
    void Reposition();
    void SelfDestruct();
    void OkClicked();
    void CancelClicked();
    void BackgroundClicked();
    void TitleClicked();
    bool HandleKeyRelease(int key);
    // Notes the control Enter or Delete went down on, for its release.
    void NoteKeyPress(const QKeyEvent* key, QWidget* target);
    // Whether this host is the newest one shown over its window: that one takes the
    // keyboard. A host without a window to cover is a window of its own and takes
    // nothing from others.
    bool TakesInput() const;
    // Whether `widget` is part of the covered window and not of this host.
    bool IsCovered(const QWidget* widget) const;
    // Puts the focus back into the box: where it last was, else on the focus sink.
    void ReturnFocus();
    // Whether Tab may stop at `widget`.
    bool IsTabStop(const QWidget* widget) const;
    // The box's tab stops in the order Tab visits them: the page's controls as they
    // were made, then the button bar's, OK before Cancel.
    QList<QWidget*> TabStops() const;
    // Where the focus goes when the box has nowhere else for it: a message or a
    // question waits on OK, so that Enter or Space answers it; a page's box on the sink
    // until the page puts it where it wants.
    QWidget* DefaultFocus() const;

    // The kinds' common steps (as_dialog_form_kinds.cpp).
    // Shows `text` on the message page; `textColor` 0: the look's.
    void ShowText(TAsDialogType kind, const QString& text, const QString& title, bool twoButtons,
                  TAsProc OnFinish, int ShowAfterMilliseconds, QRgb textColor = 0);
    // Sets up the title of a kind with a page.
    void StartKind(TAsDialogType kind, const QString& Title, TAsProc OnFinish);

public:
    // Parts, named as designed (objectName is the same). They are the box the pages build
    // on and what the tests find by name, so they stay reachable; the host's own state
    // below is private.
    // NOLINTBEGIN(misc-non-private-member-variables-in-classes)
    TAsRectangle* rectBackground = nullptr;
    TAsRectangle* rectMessageBox = nullptr;
    TAsRectangle* rectTitle = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* imgIcon = nullptr;
    QLabel* imgAdd = nullptr;
    QLabel* imgShare = nullptr;
    QProgressBar* pbLoadProgress = nullptr;
    TAsRectangle* rectButtons = nullptr;
    TAsButton* btnOK = nullptr;
    TAsButton* btnCancel = nullptr;
    QScrollArea* sbMessage = nullptr;
    QLabel* lblMessage = nullptr;
    // Controls of input forms and menus are children of sbInputControls->widget().
    QScrollArea* sbInputControls = nullptr;
    QScrollArea* sbListView = nullptr;
    QListWidget* lvData = nullptr;
    QLineEdit* txtSearchData = nullptr;
    TAsButton* btnBackDir = nullptr;
    QScrollArea* sbColorPicker = nullptr;
    QWidget* pnlColors = nullptr;
    QWidget* bxColor = nullptr;
    QWidget* pnlAdvancedSearch = nullptr;
    QScrollArea* sbAdvancedSearch = nullptr;
    QScrollArea* sbDrawBoard = nullptr;
    QWidget* pbArea = nullptr;
    QGraphicsDropShadowEffect* MessageBoxShadow = nullptr;
    QGraphicsDropShadowEffect* TitleShadow = nullptr;
    QWidget* aniLoadAnimation = nullptr;
    QPropertyAnimation* animPosition = nullptr;
    QPushButton* btnFocus = nullptr;
    QTimer* tmrSelfDestruct = nullptr;
    QTimer* tmrShow = nullptr;
    QTimer* tmrReposition = nullptr;
    // Icons "Dates", "Lookups", "Numeric", "Texts", "Check", "Open", "File", "Back",
    // "Barcode" (48 x 48), and "Ok", "cancel", "rubber".
    QList<QPixmap> DetailImages;
    QList<QPixmap> OtherImages;
    // NOLINTEND(misc-non-private-member-variables-in-classes)

private:
    QPointer<QWidget> FWindow;
    QPointer<QWidget> FLastFocus;
    // The control Enter or Delete went down on in this box, and the press: a release
    // without a press seen here (a key held while the box opened) does nothing.
    QPointer<QWidget> FKeyPressedOn;
    const QEvent* FKeyPressEvent = nullptr;
    qreal FKeyboardY = -1;
    TAsDialogType FDialogType = TAsDialogType::dtMessage;
    TAsProc FOnFinish;
    TAsCloseDialogProc FCloseDialogProc;
    // Owned; deleted before the parts it built on.
    TAsDialogPage* FPage = nullptr;
    QRgb FColor = 0xFFFFFFFF;
    TAsDialogStyle FDialogStyle = TAsDialogStyle::dsStroke;
    bool FFullScreen = false;
    TAsPressEffect FPressEffect = TAsPressEffect::peShadow;
    int FFontSize = 0;
    bool FShadows = false;
    bool FDarkTheme = false;
    QRgb FDarkThemeColor = 0x00000000;
    QPixmap FBackground;
    bool FTransparent = false;
    int FNaturalHeight = 0;
};
