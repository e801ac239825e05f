#include "dialogs/as_file_browser_page.h"

#include "base/exception.h"
#include "base/guarded_call.h"
#include "dialogs/as_dialog.h"
#include "dialogs/as_dialog_form.h"
#include "dialogs/as_dialog_form_metrics.h"
#include "dialogs/as_downloads_folder.h"
#include "dialogs/as_list_row_delegate.h"
#include "dialogs/as_record_forms.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScrollArea>
#include <QSet>
#include <QTimer>

using namespace AsDialogMetrics;

namespace {
constexpr QRgb kNameColor = 0xFF4682B4;
constexpr QRgb kPathColor = 0xFF808080;
constexpr int kRowHeight = 35;
constexpr int kPathFontSize = 10;
constexpr int kPathBarHeight = 40;
constexpr int kPathBarMargin = 3;
// Indices in the host's DetailImages.
constexpr int kOpenIcon = 5;
constexpr int kFileIcon = 6;
constexpr int kBackIcon = 7;
// Enough of a file's start for every picture signature.
constexpr int kSignatureBytes = 8;
// Row pictures are framed from this size; decoding no larger keeps big photos cheap.
constexpr int kPictureDecodeSize = 150;
// Hidden entries are listed too: the browser shows a folder as it is.
constexpr QDir::Filters kHidden = QDir::Hidden;

// `glyph` in one colour, keeping its shape.
QPixmap Tinted(const QPixmap& glyph, QRgb color) {
    QPixmap tinted = glyph;
    QPainter painter(&tinted);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(tinted.rect(), QColor::fromRgba(color));
    return tinted;
}

bool IsSeparator(QChar c) {
    return c == QLatin1Char('/') || c == QDir::separator();
}

// A file that cannot be read is not a picture.
bool StartsLikePicture(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && IsImageStream(file.read(kSignatureBytes));
}
} // namespace

TAsFileBrowserPage::TAsFileBrowserPage(TInternalAsDialogForm& host, const QString& searchFilter,
                                       TAsAcceptTextProc onAccept)
    : TAsListPage(host, nullptr), FOnAccept(std::move(onAccept)) {
    setObjectName(QStringLiteral("FileBrowserPage"));
    for (const QString& pattern : searchFilter.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!pattern.trimmed().isEmpty())
            FPatterns << pattern.trimmed();

    FPathBar = new QWidget(FHost.sbListView->widget());
    FPathBar->setObjectName(QStringLiteral("pnlFileBrowserPath"));
    FPathBar->resize(FPathBar->width(), kPathBarHeight);
    FPathBar->installEventFilter(this);

    TAsButton* back = FHost.btnBackDir;
    back->SetColor(FHost.Color());
    back->SetThemeStyle(TAsButtonStyle::bsSolid);
    back->SetGlyph(Tinted(FHost.DetailImages.value(kBackIcon), kWhite));
    back->SetText(QString());
    back->setFocusPolicy(Qt::NoFocus);
    connect(back, &TAsButton::Clicked, this, [this] {
        CallShowingErrors([this] { PrepareFileBrowser(ParentFolder(PathText())); });
    });
    connect(FHost.txtSearchData, &QLineEdit::returnPressed, this,
            [this] { CallShowingErrors([this] { PrepareFileBrowser(PathText()); }); });
    connect(FHost.lvData, &QListWidget::itemSelectionChanged, this,
            &TAsFileBrowserPage::SelectionChanged);
}

TAsFileBrowserPage::~TAsFileBrowserPage() {
    FHost.btnBackDir->disconnect(this);
    FHost.txtSearchData->disconnect(this);
    delete FPathBar;
}

void TAsFileBrowserPage::Build(const QString& rootPath) {
    TListOptions options;
    options.TextColor = kNameColor;
    options.DetailColor = kPathColor;
    options.ItemHeight = kRowHeight;
    options.ShowImage = true;
    options.ShowSearch = true;
    CommonSetUp(options);
    TAsListRowLook look = Delegate()->Look();
    look.DetailShrink = 1;
    Delegate()->SetLook(look);

    QFont pathFont = FHost.FormFont();
    pathFont.setPointSize(kPathFontSize);
    FHost.txtSearchData->setFont(pathFont);
    FHost.txtSearchData->show();
    FHost.btnBackDir->show();
    SetTopBar(FPathBar);
    PrepareFileBrowser(rootPath);
}

void TAsFileBrowserPage::PrepareFileBrowser(const QString& folderPath) {
    FHost.aniLoadAnimation->show();
    FHost.aniLoadAnimation->raise();
    FHost.lvData->clear();
    // A search typed for the folder before would hide rows of this one.
    SearchBox()->clear();
    QString folder = folderPath.trimmed();
    if (folder.isEmpty())
        folder = AsDownloadsFolder();
    CallReportingErrors([&] { ListFolder(folder); },
                        [this](const TException& error) { ReportListingError(error.Message()); });
    FHost.aniLoadAnimation->hide();
}

void TAsFileBrowserPage::ReportListingError(const QString& message) {
    const QString text = QStringLiteral("There was an error on PrepareFileBrowser:\n") + message;
    auto show = [text] {
        TAsDialog::ShowMessage(text, QStringLiteral("OK"), 0);
    };
    // A browser still waiting to show would come over the message: it follows the
    // browser's own showing step instead.
    if (FHost.tmrShow->isActive())
        connect(FHost.tmrShow, &QTimer::timeout, this, show, Qt::SingleShotConnection);
    else
        show();
}

void TAsFileBrowserPage::ListFolder(const QString& folder) {
    const QFileInfo info(folder);
    if (!info.isDir())
        throw TException(QStringLiteral("The folder \"%1\" does not exist.").arg(folder));
    const QDir dir(folder);
    if (!info.isReadable() || !dir.isReadable())
        throw TException(QStringLiteral("The folder \"%1\" cannot be read.").arg(folder));

    for (const QString& name :
         dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | kHidden, QDir::Name))
        AddEntry(dir.filePath(name), true);
    FHost.txtSearchData->setText(folder);
    FillWindowHeight();

    // A file that matches several patterns is listed once, under the first.
    QSet<QString> listed;
    auto addFiles = [&](const QStringList& nameFilters) {
        for (const QString& name : dir.entryList(nameFilters, QDir::Files | kHidden, QDir::Name)) {
            const QString path = dir.filePath(name);
            if (listed.contains(path))
                continue;
            listed.insert(path);
            AddEntry(path, false);
        }
    };
    if (FPatterns.isEmpty())
        addFiles({});
    for (const QString& pattern : FPatterns)
        addFiles({pattern});
}

void TAsFileBrowserPage::AddEntry(const QString& path, bool folder) {
    QListWidgetItem* row = AddRow(QFileInfo(path).fileName(), path, folder ? kFolderTag : kFileTag);
    SetRowIcon(*row, folder ? kOpenIcon : kFileIcon);
    if (folder || !StartsLikePicture(path))
        return;
    QImageReader reader(path);
    reader.setScaledSize(QSize(kPictureDecodeSize, kPictureDecodeSize));
    const QImage picture = reader.read();
    // A picture that cannot be decoded leaves the row its icon.
    if (!picture.isNull())
        row->setData(Qt::DecorationRole, RowPicture(picture, false));
}

QString TAsFileBrowserPage::ParentFolder(const QString& path) {
    // A path that ends with a separator names the folder itself: its parent is the one
    // before, as a user pressing back expects.
    int end = int(path.size());
    while (end > 1 && IsSeparator(path.at(end - 1)))
        --end;
    for (int i = end - 1; i >= 0; --i)
        if (IsSeparator(path.at(i)))
            return path.left(i + 1);
    return {};
}

QString TAsFileBrowserPage::PathText() const {
    return FHost.txtSearchData->text();
}

QString TAsFileBrowserPage::SelectedPath() const {
    const QList<QListWidgetItem*> selected = FHost.lvData->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->data(AsListRole::Detail).toString();
}

void TAsFileBrowserPage::SelectionChanged() {
    // Without a selected row OK stays possible and reports no file.
    const int tag = SelectedTag();
    FHost.btnOK->setEnabled(tag == -1 || tag == kFileTag);
}

void TAsFileBrowserPage::Tap(QListWidgetItem& row) {
    if (row.data(AsListRole::Tag).toInt() != kFolderTag)
        return;
    // After the tap's event: listing deletes the row the list is still handling.
    const QString folder = row.data(AsListRole::Detail).toString();
    QMetaObject::invokeMethod(
        this, [this, folder] { CallShowingErrors([&] { PrepareFileBrowser(folder); }); },
        Qt::QueuedConnection);
}

void TAsFileBrowserPage::Finish(bool accepted) {
    // Read before the caller runs, which may close what the rows came from.
    const QString path = SelectedPath();
    if (FOnAccept)
        CallDroppingErrors([&] { FOnAccept(accepted, path); });
}

bool TAsFileBrowserPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FPathBar && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        ArrangePathBar();
    return TAsListPage::eventFilter(watched, event);
}

void TAsFileBrowserPage::ArrangePathBar() {
    const QRect bar = FPathBar->geometry();
    const int side = bar.height() - 2 * kPathBarMargin;
    FHost.btnBackDir->setGeometry(bar.left() + kPathBarMargin, bar.top() + kPathBarMargin, side,
                                  side);
    const int left = FHost.btnBackDir->geometry().right() + 1 + kPathBarMargin;
    FHost.txtSearchData->setGeometry(left, bar.top() + kPathBarMargin,
                                     std::max(0, bar.right() - kPathBarMargin - left + 1), side);
    FHost.btnBackDir->raise();
    FHost.txtSearchData->raise();
}
