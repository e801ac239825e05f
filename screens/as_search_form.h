#pragma once

#include <QList>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <functional>

class QGraphicsDropShadowEffect;
class QLineEdit;
class QListWidget;
class QTimer;
class TAsButton;
class TAsRectangle;

// A search window: a search box over the caller's suggestions that contain the typed text
// (compared lower-cased, by the user's locale). Picking one hands it to the caller and
// leaves the window open; the back button hides it. Made once and reused: each Show brings
// a fresh suggestion list. UI thread only.
class TAsSearchForm : public QWidget {
    Q_OBJECT
public:
    explicit TAsSearchForm(QWidget* parent = nullptr);

    // Stores both and shows the window.
    void Show(const QStringList& suggestions,
              std::function<void(bool accepted, const QString& text)> OnClose);

    // Look settings, set before Show. FontSize 0: the application's font size.
    int FontSize() const { return FFontSize; }
    void SetFontSize(int value) { FFontSize = value; }
    QRgb Color() const { return FColor; }
    void SetColor(QRgb value) { FColor = value; }
    bool DarkTheme() const { return FDarkTheme; }
    void SetDarkTheme(bool value) { FDarkTheme = value; }
    QRgb DarkThemeColor() const { return FDarkThemeColor; }
    void SetDarkThemeColor(QRgb value) { FDarkThemeColor = value; }

    // Whether `suggestion` is offered for `search`: an empty search matches nothing.
    static bool Matches(const QString& suggestion, const QString& search);

    // "Back", "Search", "SearchSilver", "clear" (48 x 48, in this order).
    const QList<QPixmap>& AsSearchImages() const { return FImages; }

    // Parts, named as designed (objectName is the same).
    // The parts are the form's controls, owned by it as their Qt parent; its owner and the
    // tests reach them by these names. NOLINTBEGIN(misc-non-private-member-variables-in-classes)
    TAsRectangle* rectTop = nullptr;
    TAsRectangle* rectTitleBar = nullptr;
    TAsButton* btnBack = nullptr;
    QLineEdit* txtSearch = nullptr;
    TAsButton* btnClearSearch = nullptr;
    QListWidget* lvSuggestions = nullptr;
    TAsRectangle* rectBottom = nullptr;
    QTimer* tmrFillListView = nullptr;
    QTimer* tmrSelfDestruct = nullptr;
    // NOLINTEND(misc-non-private-member-variables-in-classes)

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateParts();
    void ApplyLook();
    void LayoutParts();
    void SearchTextChanged(const QString& text);
    void FillListView();
    void PickRow();
    void ClearSearch();

    QStringList FSuggestions;
    std::function<void(bool, const QString&)> FOnClose;
    int FFontSize = 0;
    QRgb FColor = 0xFF4682B4;
    bool FDarkTheme = false;
    QRgb FDarkThemeColor = 0xFF202020;
    QList<QPixmap> FImages;
    QGraphicsDropShadowEffect* FTitleShadow = nullptr;
};
