#pragma once

#include "dialogs/as_dialog_types.h"
#include "dialogs/as_input_params.h"
#include "dialogs/as_menu_params.h"

#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>

class QGraphicsDropShadowEffect;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPropertyAnimation;
class QPushButton;
class QScrollArea;
class QTimer;
class TAsRectangle;
class TDataSet;
class TField;

// The look a dialog hands to the barcode scanner it opens: its style sheet (empty: none),
// dark-theme flag, theme colour and dark-theme colour.
struct TAsBarcodeScanLook {
    QString Style;
    bool DarkTheme = false;
    QRgb Color = 0;
    QRgb DarkThemeColor = 0;
};
// Opens a barcode scanner that calls the reader once with the text it reads.
using TAsBarcodeScanProc =
    std::function<void(const TAsBarcodeScanLook&, std::function<void(const QString&)>)>;

// The dialog host: shows exactly one dialog of the toolkit and destroys itself after it
// has finished. Created only by the TAsDialog entry points. It is an overlay over the
// application window (TAsDialog::ApplicationWindow) that dims it and takes all input
// while shown; without an application window it is a window of its own.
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

    // The kinds. Each ends by showing the host at once (delay <= 0) or after the delay.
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
    void InputQuery(const QString& Title, TAsInputParams* aParams, TAsAcceptProc OnAccept,
                    TAsProc OnFinish, const QString& OkButton, const QString& CancelButton,
                    int ShowAfterMilliseconds);
    void InputQueryField(TField* aField, TAsAcceptProc OnAccept, TAsProc OnFinish,
                         const QString& OkButton, const QString& CancelButton,
                         int ShowAfterMilliseconds);
    void InputQueryData(TDataSet* aDataSet, int RecordNo, TAsAcceptProc OnAccept, TAsProc OnFinish,
                        const QString& OkButton, const QString& CancelButton,
                        int ShowAfterMilliseconds);

    void StartSelfDestruction(int AfterMilliseconds);
    // Hides the host and runs the callbacks in the designed order; see the .cpp.
    void CloseDialog(TModalResult ModalResult);

    // Platform notifications of the virtual keyboard (top edge in host coordinates).
    void VirtualKeyboardShown(qreal keyboardTop);
    void VirtualKeyboardHidden();
    qreal KeyboardY() const { return FKeyboardY; }

    // OK on an input form: true when every required input is present.
    bool ValidateInputs();

    // The box's height when it was last laid out (restored when the keyboard closes).
    int NaturalHeight() const { return FNaturalHeight; }
    qreal BoxY() const;
    void SetBoxY(qreal value);

    // Shows the host: as an overlay raised over its window, or as a window.
    void ShowHost();

    // What the barcode button of a search box opens. The toolkit has no camera of its own:
    // the screens layer installs its scanner here; without one the code is typed into a
    // prompt.
    static inline TAsBarcodeScanProc BarcodeScanner;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // Look and layout (as_dialog_form.cpp).
    void CreateParts();
    void ApplyLook();
    void LayoutBox();
    void CenterBox();
    void LayoutSingleButton();
    void LayoutTwoButtons();
    void ArrangeBox();
    void FitMessage();
    // The box's width in this window: narrower than the window when it stands upright,
    // narrower than the window is high when it lies on its side.
    int BoxWidth() const;
    void HideAllPages();
    void ShowAfter(int ShowAfterMilliseconds);
    void Reposition();
    void SelfDestruct();
    void OkClicked();
    void CancelClicked();
    void BackgroundClicked();
    void TitleClicked();
    bool HandleKeyRelease(int key);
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
    // CloseDialog for taps and keys: what it lets through is reported, never thrown
    // into the event loop.
    void CloseFromEvent(TModalResult ModalResult);
    void PreparePage(QWidget* page, bool twoButtons);
    QWidget* InputPage() const;
    // Size FontSize (points, when set), family from the style; what every text of the
    // box uses.
    QFont FormFont(bool bold = false) const;

    // Input forms (as_dialog_form_input.cpp).
    void BuildInputControls();
    QWidget* CreateInputControl(TAsInputParam& param, int index, QLabel* caption, int& H);
    void InitialFocus();
    void FocusEntered(QWidget* control);
    void StartTextChangeNotification(TAsInputParam* param);
    void TextChangeNotificationElapsed();
    void DeleteSelectedListRows();
    QWidget* FindInputControl(int index) const;
    void WriteBackInputValues();
    // Captions and controls at the page width FInputPageWidth; gives their height.
    int PlaceInputControls();
    void ConnectInputHandlers(TAsInputParam& param, QWidget* control);
    void ClearSearchBox(QLineEdit* box);
    void ScanBarcode(QLineEdit* box);
    void ClearPicture(int index);
    // Drops every reference to the parameters, for a list freed before the host.
    void ForgetInputParams();
    // Reports focus-in of the input controls to FocusEntered.
    QObject* FFocusWatcher = nullptr;
    int FInputPageWidth = 0;

    // Menus (as_dialog_form_menu.cpp).
    void BuildMenu();
    TAsButton* NewMenuEntry(const TAsMenuParams& menu, int index, QWidget* page);
    void MenuEntryClicked(TAsButton* button);
    void BannerTextClicked();
    // Hides the menu, runs the caller's steps, closes with the OK result.
    void RunMenuHandler(const std::function<void()>& steps);

    // Results of the list, colour, search and drawing kinds, read when closing.
    int SelectedListRowTag() const;
    QString SelectedListRowDetail() const;
    QRgb PickedColor() const;
    QString AdvancedSearchFilterText() const;

public:
    // Parts, named as designed (objectName is the same).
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
    QTimer* tmrSetFocus = nullptr;
    QTimer* tmrSearchBox = nullptr;
    // Icons "Dates", "Lookups", "Numeric", "Texts", "Check", "Open", "File", "Back",
    // "Barcode" (48 x 48), and "Ok", "cancel", "rubber".
    QList<QPixmap> DetailImages;
    QList<QPixmap> OtherImages;

private:
    QPointer<QWidget> FWindow;
    QPointer<QWidget> FLastFocus;
    int FLastClickedControlIndex = -1;
    QPointer<QLineEdit> FLastSearchBox;
    qreal FKeyboardY = -1;
    TAsDialogType FDialogType = TAsDialogType::dtMessage;
    TAsProc FOnFinish;
    TAsCloseDialogProc FCloseDialogProc;
    TAsInputParams* FInputParams = nullptr;
    TAsMenuParams* FMenuParams = nullptr;
    QPointer<TDataSet> FDataSet;
    TAsInputParam* FFocusedParam = nullptr;
    QString FSearchFilter;
    TAsAcceptProc FOnAcceptInputQuery;
    TAsAcceptIndexProc FOnAcceptListView;
    TAsAcceptTextProc FOnAcceptFileBrowser;
    TAsAcceptColorProc FOnAcceptColorPicker;
    TAsAcceptTextProc FOnAcceptAdvancedSearch;
    TAsAcceptBitmapProc FOnAcceptDrawBoard;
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
    TAsInputParam* FCurrentParam = nullptr;
    int FNaturalHeight = 0;
    // Set by the data-bound list when it filters its record set with an advanced
    // search: closing then drops that filter.
    bool FClearFilterOnClose = false;
    // Owned by the record-form generators while their form is shown.
    std::shared_ptr<void> FGeneratorContext;
};
