#pragma once

#include "dialogs/as_dialog_page.h"
#include "dialogs/as_dialog_types.h"

#include <QImage>
#include <QList>
#include <QPointer>

class QLineEdit;
class QComboBox;
class QLabel;
class QScrollArea;
class QTimer;
class QWidget;
class TAsButton;
class TAsColorButton;
class TAsInputParam;
class TAsInputParams;
struct TAsInputBuild;
class TInternalAsDialogForm;

// The input form: one control per parameter, built by the parameter's kind
// (as_input_kinds.h), on the host's sbInputControls page. It owns what the form holds
// while shown; the parameters are the caller's unless their list says AutoDispose.
class TAsInputPage : public TAsDialogPage {
    Q_OBJECT
public:
    // `onAccept` may be empty.
    TAsInputPage(TInternalAsDialogForm& host, TAsInputParams* params, TAsAcceptProc onAccept);
    ~TAsInputPage() override;

    // Builds the controls and sizes the box to them. A list source that cannot be read
    // raises its error.
    void Build();
    // Puts the focus on the focused parameter's control once the host is shown.
    void FocusWhenShown(int showAfterMilliseconds);
    // Drops the caller's accept step (a form that could not be built).
    void DropAccept() { FOnAccept = nullptr; }
    // Drops every reference to the parameters, for a list freed before the host.
    void ForgetParams();
    // Closes the form as accepted, without validation.
    void AcceptAndClose();
    // True when no input is refused (as_input_refusal.h). Each refused one glows and
    // says what it allows, the first takes the focus; each then follows its value until
    // it is allowed.
    bool ValidateInputs();

    // A form whose list has OnApply applies and stays open: OK never closes it.
    bool AcceptsOk() override;
    // Writes the values back and runs the list's OnApply, the form staying open.
    void Apply();
    // In a box to type into: the next one, as NextFocus; in the form's last single-line
    // box OK, unless the box has an Enter handler of its own. Elsewhere nothing (a button
    // has pressed itself).
    void EnterReleased(QWidget* pressedOn) override;
    // Only on a list: its selected rows go; in a box Delete edited the text.
    void DeleteReleased(QWidget* pressedOn) override;
    QScrollArea* KeyboardPage() const override;
    void Finish(bool accepted) override;
    // A resized window drops a change report still waiting.
    void WindowResized() override { FCurrentParam = nullptr; }

    // What the controls' handlers call.
    void StartTextChangeNotification(TAsInputParam* param);
    void EnterPressed(TAsInputParam* param, const QString& text);
    void ListRowClicked(TAsInputParam* param, const QString& text);
    void ClearSearchBox(QLineEdit* box);
    void ScanBarcode(QLineEdit* box);
    void ClearPicture(int index);
    // The colour button and the picture tools that open another dialog
    // (as_input_page_pickers.cpp). The form stays open throughout.
    void OnColorButtonClick(TAsColorButton* button);
    void OnSelectImageDraw(int index);
    // The open tool, and the camera tool where there is no camera: the platform's
    // open-file dialog for pictures.
    void OnSelectImageFile(int index);
    // The camera tool: the installed photo window where the machine has a camera; its
    // photo goes into the picture of the parameter last tapped.
    void OnTakePhoto(int index);
    // The file button (as_input_page_files.cpp): the box gives way to the file browser;
    // an existing file chosen there becomes the button's path and caption.
    void OnSelectFileButtonClick(TAsButton* button);
    // A changed text box (`box`) or list of `param`: its fill control refills the list it
    // names (as_input_page_fill.cpp), then the change is reported.
    void TextChanged(TAsInputParam* param, QLineEdit* box);
    void ListChanged(TAsInputParam* param, QComboBox* list);
    // The list picker of a list's search button, titled with the parameter's name.
    void OnComboBoxSearchButtonClick(TAsInputParam* param, QComboBox* list);

private:
    QWidget* Content() const;
    // Captions and controls at the page width FPageWidth; gives their height.
    int PlaceControls();
    // How much taller the form's last picture gets when it fills the window's height
    // (TAsInputParam::FillHeight), for a box of the given height; 0 for no growth.
    int GrowthOfLastPicture(int boxHeight) const;
    // The width of the controls: the page's, less a margin at the right.
    int ControlWidth() const { return FPageWidth - 5; }
    QWidget* Control(int index) const;
    // The parameter whose control holds `widget`; -1 for none.
    int ParamIndexOf(const QWidget* widget) const;
    // The form's last box to type into (of a panel, its second field); none without one.
    QWidget* LastBox() const;
    // Switches the refusal of parameter `index` on with `text` (the words shown on its
    // caption's line, which gives way) or off with an empty text.
    void ShowRefusal(int index, const QString& text);
    // After a change of a refused input: checked again, so that its refusal goes as soon
    // as its value is allowed.
    void RecheckInput(int index);
    // Makes the refusal line of parameter `index`, hidden, and the checks after changes.
    QLabel* NewRefusalLine(const TAsInputBuild& build, int index, QWidget* control);
    void InitialFocus();
    void FocusEntered(QWidget* control);
    void TextChangeNotificationElapsed();
    void WriteBackValues();
    // The fill paths; false when the change is not to be reported.
    int FillTargetIndex(const TAsInputParam& param) const;
    bool FillFromText(TAsInputParam& param, QLineEdit* box);
    bool FillFromList(TAsInputParam& param, QComboBox* list);
    // The picture whose tool was last pressed receives `picture`; a null one is ignored.
    void PictureChosen(const QImage& picture);

    TInternalAsDialogForm& FHost;
    // Reports a burst of typing once, a second after its first change.
    QTimer* tmrSearchBox = nullptr;
    // Focuses the focused parameter's control shortly after the form shows.
    QTimer* tmrSetFocus = nullptr;
    TAsInputParams* FParams = nullptr;
    TAsAcceptProc FOnAccept;
    // The control of each parameter, by index; its caption, and its refusal line (none
    // for an input that is never refused).
    QList<QPointer<QWidget>> FControls;
    QList<QPointer<QLabel>> FCaptions;
    QList<QPointer<QLabel>> FRefusals;
    TAsInputParam* FFocusedParam = nullptr;
    TAsInputParam* FCurrentParam = nullptr;
    QPointer<QLineEdit> FLastSearchBox;
    int FLastClickedControlIndex = -1;
    // Reports focus-in of the input controls to FocusEntered.
    QObject* FFocusWatcher = nullptr;
    int FPageWidth = 0;
};
