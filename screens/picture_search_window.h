#pragma once

#include <QImage>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QScrollArea;
class QTimer;
class QVBoxLayout;
class TActivityIndicator;
class TAsPictureView;
class TAsRectangle;
class TWebSearch;

// The window both picture searches share: a dimmed backdrop, a white panel with a title
// bar and a column of pictures found on the web for a keyword. Show starts one search
// 200 ms later; a worker fetches the addresses and then each picture (over http(s), capped
// and decoded there), and each picture joins the column as it arrives; one that fails is
// skipped. A tap closes the window and hands the picture to OnAccept. Made once and
// reused. UI thread only.
class TPictureSearchWindow : public QWidget {
    Q_OBJECT
public:
    using TOnAccept = std::function<void(const QImage& bitmap)>;
    // Runs on the worker: the addresses to show for a keyword.
    using TAddressFetch = QStringList (*)(TWebSearch& search, const QString& keyword);

    struct TLook {
        // Corner radius of the panel.
        qreal PanelRadius = 0;
    };

    // Forgets any earlier pick, stores both, titles the window "Choose pic for " +
    // keyword, shows it and starts the search timer.
    void Show(const QString& aSearhKeyWord, TOnAccept OnAccept);

    // The engine's address (scheme, host, port); empty: the "Web search host" setting.
    const QString& SearchHost() const { return FSearchHost; }
    void SetSearchHost(const QString& value) { FSearchHost = value; }
    QString SearchHostInUse() const;
    const QString& SearchKeyWord() const { return FSearchKeyWord; }
    // The pictures in the column, top first.
    QList<TAsPictureView*> Pictures() const;
    // True while a search of the last Show is running.
    bool Searching() const;

    // Parts, named as designed (objectName is the same).
    // The parts are the form's controls, owned by it as their Qt parent; its owner and the
    // tests reach them by these names. NOLINTBEGIN(misc-non-private-member-variables-in-classes)
    TAsRectangle* rectBackground = nullptr;
    TAsRectangle* rectPics = nullptr;
    TAsRectangle* rectTitle = nullptr;
    QLabel* txtTitle = nullptr;
    QScrollArea* sbPics = nullptr;
    TActivityIndicator* AniIndicator1 = nullptr;
    QTimer* tmrSearch = nullptr;
    // NOLINTEND(misc-non-private-member-variables-in-classes)

    static constexpr int PictureHeight = 200;

Q_SIGNALS:
    // A picture joined the column.
    void PictureAdded();
    // The search of the last Show has ended (every picture in or skipped).
    void SearchFinished();

protected:
    TPictureSearchWindow(const QString& objectName, TAddressFetch fetch, TLook look,
                         QWidget* parent);

public:
    ~TPictureSearchWindow() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct TLink;

    void CreateParts(TLook look);
    void LayoutParts();
    void Search();
    void AddPicture(int search, const QImage& picture);
    void EndSearch(int search);
    void Pick(TAsPictureView* picture);
    void ClearPictures();

    QImage FBitmapClicked;
    QString FSearchKeyWord;
    TOnAccept FOnAccept;

    TAddressFetch FFetch;
    QString FSearchHost;
    // What the window covers, drawn under the dim layer.
    QPixmap FBackdrop;
    QWidget* FColumn = nullptr;
    QVBoxLayout* FColumnLayout = nullptr;
    // Numbers the searches: pictures of an older one are dropped.
    int FSearch = 0;
    bool FSearching = false;
    // Shared with the workers: cut when the window goes, so late pictures are dropped.
    std::shared_ptr<TLink> FLink;
};
