#pragma once

#include <QDialog>
#include <QRgb>

class QLabel;
class QTimer;
class TAsRectangle;
class TWebView;

// The frame the map and browser windows share: a status-bar strip and a title bar in the
// theme colour, a hidden right-hand picture button, a dark bottom bar, and between them a
// web view made on the first show (QtWebEngine is heavy: never at start-up). Backspace or
// the picture button closes the window with the OK result; 500 ms after closing, by any
// means, the window destroys itself. Where the web engine cannot be loaded, a notice takes
// the view's place.
class TAsWebWindow : public QDialog {
    Q_OBJECT
public:
    ~TAsWebWindow() override;

    QRgb ThemeColor() const { return FThemeColor; }
    void SetThemeColor(QRgb value) { FThemeColor = value; }
    // The web view; none until the window has been shown, or when the engine is missing.
    TWebView* WebView() const { return FWebView; }

    // Parts, named as designed (objectName is the same).
    // The parts are the form's controls, owned by it as their Qt parent; its owner and the
    // tests reach them by these names. NOLINTBEGIN(misc-non-private-member-variables-in-classes)
    TAsRectangle* rectTop = nullptr;
    TAsRectangle* rectToolbar = nullptr;
    QLabel* lblTitle = nullptr;
    TAsRectangle* imgRight = nullptr;
    TAsRectangle* rectBottom = nullptr;
    QTimer* tmrSelfDestruct = nullptr;
    // NOLINTEND(misc-non-private-member-variables-in-classes)

    static constexpr int TopHeight = 50;
    static constexpr int ToolbarHeight = 50;
    static constexpr int BottomHeight = 48;
    static constexpr int ContentMargin = 2;

    void done(int result) override;

Q_SIGNALS:
    // The web view has been made (on the first show), or found missing.
    void WebViewCreated();

protected:
    TAsWebWindow(const QString& objectName, const QString& title, QWidget* parent);

    // The area between the title bar and the bottom bar.
    QWidget* Content() const { return FContent; }
    // Places the new web view inside Content(); called once, after the first show.
    virtual void PlaceWebView(TWebView* view) = 0;
    // The right-hand picture button was tapped; closes with OK unless overridden.
    virtual void RightClicked();
    // Runs when the self-destruction timer fires, just before the window is destroyed.
    virtual void BeforeDestroy() {}

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayoutParts();

    QRgb FThemeColor = 0xFF4682B4;
    QWidget* FContent = nullptr;
    TWebView* FWebView = nullptr;
    bool FWebViewScheduled = false;
    bool FClosing = false;
};
