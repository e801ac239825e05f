// The file browser over real folders and files, and the input form's file button that
// opens it.
#include "test_list_fixture.h"

#include "dialogs/as_downloads_folder.h"
#include "dialogs/as_file_browser_page.h"
#include "dialogs/as_input_params.h"
#include "dialogs/as_list_row_delegate.h"
#include "dialogs/as_rectangle.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <unistd.h>

using enum TAsInputParamType;

namespace {
// What a browser's OnAccept received.
struct TPathRecord {
    // Goes up with each report, so a test can tell one report from none and from several.
    int Calls = 0;
    bool Accepted = false;
    // Starts as a text the tests do not expect, so an empty path that was reported differs from no
    // report.
    QString Path = QStringLiteral("unset");
    // The callback holds a pointer to this record, which must therefore outlive the browser it is
    // given to.
    TAsAcceptTextProc Proc() {
        return [this](bool accepted, const QString& path) {
            ++Calls;
            Accepted = accepted;
            Path = path;
        };
    }
};

// QVERIFY in a helper returns from the helper alone: the test is marked as failed, but the caller
// runs on. The file is flushed and closed when `file` goes out of scope.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Fills a 20 x 20 picture with one colour. PNG keeps that colour exactly, which the pixel check on
// drawing.png relies on; JPG may shift it a little.
void WritePicture(const QString& path, QRgb color, const char* format) {
    QImage picture(20, 20, QImage::Format_RGB32);
    picture.fill(color);
    QVERIFY(picture.save(path, format));
}
} // namespace

// The window is made once for the whole class, while the folder tree, the record and the hosts are
// renewed around each data row. QObject has to be the first base class, because moc requires it.
class TTestFileBrowser : public QObject, public TListFixture {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { CreateWindow(); }
    void init();
    void cleanup();
    // Runs after the last cleanup(), when the last tree is already deleted, so the downloads
    // folder must stop pointing at it.
    void cleanupTestCase() {
        SetAsDownloadsFolder(QString());
        DeleteWindow();
    }

    void ListsFoldersThenFilesPatternByPattern_data();
    void ListsFoldersThenFilesPatternByPattern();
    void RowsLookAsDesigned();
    void OkFollowsTheSelectedRow();
    void ReportsTheSelectedPath_data();
    void ReportsTheSelectedPath();
    void EnterListsTheTypedFolder();
    void BackListsTheParentFolder_data();
    void BackListsTheParentFolder();
    void ParentFolder_data();
    void ParentFolder();
    void FolderRowOpensOnDoubleClickOrLongTap_data();
    void FolderRowOpensOnDoubleClickOrLongTap();
    void PictureFilesShowTheirPicture();
    void ListingErrorIsShown_data();
    void ListingErrorIsShown();
    void ErrorOnOpeningShowsOverTheBrowser_data();
    void ErrorOnOpeningShowsOverTheBrowser();
    void FileButtonRoundTrip_data();
    void FileButtonRoundTrip();

private:
    TInternalAsDialogForm* Open(const QString& root, const QString& filter, int delay = 0);
    // Needs a live FDir, so it can be used between init() and cleanup() but not in the _data
    // functions, which Qt Test runs before init().
    QString Path(const QString& relative) const { return QDir(FDir->path()).filePath(relative); }
    static int RowOf(TInternalAsDialogForm* host, const QString& name);
    // Sends a mouse press and release to the centre of the button instead of calling a handler, so
    // a disabled button stays untouched as it would for a user.
    static void Press(TAsButton* button) {
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    // Owns the tree on disk: destroying the QTemporaryDir removes the folder with its contents.
    // The pointer lets each row start with a new one.
    std::unique_ptr<QTemporaryDir> FDir;
    // A member rather than a local, because the callback given to the browser writes here through
    // a pointer and may run after the function that opened the browser has returned.
    TPathRecord FRecord;
};

// The tree: alpha/ (drawing.png, a picture; text.png, text named like one), beta/,
// a.png, b.jpg, c.txt. The downloads folder is the tree's root.
void TTestFileBrowser::init() {
    ResetLook();
    // Resets the values in place; the address that the callbacks hold stays the same.
    FRecord = {};
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    // beta is made before alpha, so rows listed in the order of creation would not pass for rows
    // sorted by name.
    QVERIFY(QDir(FDir->path()).mkpath(QStringLiteral("beta")));
    QVERIFY(QDir(FDir->path()).mkpath(QStringLiteral("alpha")));
    WritePicture(Path(QStringLiteral("a.png")), 0xFF00FF00, "PNG");
    WritePicture(Path(QStringLiteral("b.jpg")), 0xFF0000FF, "JPG");
    WriteFile(Path(QStringLiteral("c.txt")), "plain text");
    WritePicture(Path(QStringLiteral("alpha/drawing.png")), 0xFFFF0000, "PNG");
    WriteFile(Path(QStringLiteral("alpha/text.png")), "not a picture");
    // Set for each row, since each QTemporaryDir has a path of its own.
    SetAsDownloadsFolder(FDir->path());
}

void TTestFileBrowser::cleanup() {
    // The hosts go before the folder, so no browser is left open on a tree that has been removed.
    DeleteHosts();
    FDir.reset();
}

// Opens a browser that reports to FRecord and waits until it is visible, which also covers a
// delayed showing. Returns null when it is not found or does not show in time, so callers check
// the result before using it.
TInternalAsDialogForm* TTestFileBrowser::Open(const QString& root, const QString& filter,
                                              int delay) {
    TAsDialog::ShowFileBrowser(QStringLiteral("Files"), FRecord.Proc(), root, filter,
                               QStringLiteral("OK"), QStringLiteral("Cancel"), delay);
    // The host is looked up by type because a listing error opens a message host as well, and the
    // last host of any type could be that one.
    TInternalAsDialogForm* host = LastHost(TAsDialogType::dtFileBrowser);
    if (host && !QTest::qWaitFor([host] { return host->isVisible(); }))
        return nullptr;
    return host;
}

// Gives -1 for a name that is not listed. Passed to setCurrentRow, -1 would clear the selection
// instead of failing, so the names used must be in the listing.
int TTestFileBrowser::RowOf(TInternalAsDialogForm* host, const QString& name) {
    return int(Texts(host).indexOf(name));
}

// The rows are built before init() has made a tree, so its path is not known yet. They carry the
// mark <tree>, which the test replaces with the real path.
void TTestFileBrowser::ListsFoldersThenFilesPatternByPattern_data() {
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("names");
    const QStringList folders{QStringLiteral("alpha"), QStringLiteral("beta")};
    QTest::newRow("blank root: downloads, every file")
        << QStringLiteral("  ") << QString() << folders + QStringList{"a.png", "b.jpg", "c.txt"};
    QTest::newRow("png then jpg") << QStringLiteral("<tree>") << QStringLiteral("*.png;*.jpg")
                                  << folders + QStringList{"a.png", "b.jpg"};
    // The same two patterns as the row above, swapped: b.jpg now precedes a.png, which shows that
    // the pattern order outranks the name order.
    QTest::newRow("jpg then png") << QStringLiteral("<tree>") << QStringLiteral("*.jpg;*.png")
                                  << folders + QStringList{"b.jpg", "a.png"};
    QTest::newRow("no filter") << QStringLiteral("<tree>") << QString()
                               << folders + QStringList{"a.png", "b.jpg", "c.txt"};
    // Split at the semicolons this gives " *.txt ", " " and "". The first must work without its
    // spaces, and the blank ones must add no files: a.png and b.jpg stay out.
    QTest::newRow("blank patterns") << QStringLiteral("<tree>") << QStringLiteral(" *.txt ; ;")
                                    << folders + QStringList{"c.txt"};
    // a.png matches *.png and then a.* too; the second match must not add another row.
    QTest::newRow("a file two patterns match, once")
        << QStringLiteral("<tree>") << QStringLiteral("*.png;a.*")
        << folders + QStringList{"a.png"};
    // alpha has no folders inside, so the list starts with files. text.png is listed because the
    // filter goes by name, not by content.
    QTest::newRow("sub-folder") << QStringLiteral("<tree>/alpha") << QStringLiteral("*.png")
                                << QStringList{"drawing.png", "text.png"};
}

// Folders first, by name, with tag 0; then the files of each pattern in turn, with
// tag 1; the second line is the full path, the path box the folder listed.
void TTestFileBrowser::ListsFoldersThenFilesPatternByPattern() {
    QFETCH(QString, root);
    QFETCH(QString, filter);
    QFETCH(QStringList, names);
    root.replace(QStringLiteral("<tree>"), FDir->path());
    TInternalAsDialogForm* host = Open(root, filter);
    QVERIFY(host);
    // Compared before the loop below: a mismatch ends the test here, so item(i) exists for each
    // expected name.
    QCOMPARE(Texts(host), names);
    // A root of blanks stands for the downloads folder, which init() set to the tree's root.
    const QString folder = root.trimmed().isEmpty() ? FDir->path() : root;
    QCOMPARE(host->txtSearchData->text(), folder);
    for (int i = 0; i < names.size(); ++i) {
        const QString path = QDir(folder).filePath(names[i]);
        QCOMPARE(host->lvData->item(i)->data(AsListRole::Detail).toString(), path);
        const bool isFolder = QFileInfo(path).isDir();
        QCOMPARE(host->lvData->item(i)->data(AsListRole::Tag).toInt(), isFolder ? 0 : 1);
        // Index 5 is the folder icon and 6 the file icon; PictureFilesShowTheirPicture takes the
        // file icon from DetailImages by the same 6.
        QCOMPARE(host->lvData->item(i)->data(AsListRole::IconIndex).toInt(), isFolder ? 5 : 6);
    }
}

void TTestFileBrowser::RowsLookAsDesigned() {
    TInternalAsDialogForm* host = Open(FDir->path(), QString());
    QVERIFY(host);
    auto* delegate = Page(host)->Delegate();
    QCOMPARE(delegate->Look().TextColor, 0xFF4682B4u);
    QCOMPARE(delegate->Look().DetailColor, 0xFF808080u);
    // The detail font is measured against the row's font, so the two must change together: the
    // path is one point smaller than the name.
    QCOMPARE(delegate->DetailFont().pointSize(), delegate->Look().Font.pointSize() - 1);
    QCOMPARE(host->lvData->visualItemRect(host->lvData->item(0)).height(), 35);
    QVERIFY(Page(host)->SearchBox()->isVisible());
    QVERIFY(host->txtSearchData->isVisible());
    QCOMPARE(host->txtSearchData->font().pointSize(), 10);
    QVERIFY(host->btnBackDir->isVisible());
    QVERIFY(host->btnOK->isVisible());
    QVERIFY(host->btnCancel->isVisible());
    // The box height follows from the window's height, so the check holds for whatever size the
    // fixture gives the window.
    QCOMPARE(host->rectMessageBox->height(), FWindow->height() - 100);
    // The list's own search box keeps the rows whose name holds the text.
    QTest::keyClicks(Page(host)->SearchBox(), QStringLiteral("PNG"));
    // Typed in capitals, PNG still finds a.png, so the search ignores case.
    QCOMPARE(ShownTexts(host), QStringList{QStringLiteral("a.png")});
}

// OK is enabled with no row selected, disabled on a folder and enabled on a file. Going from
// folder to file and back to a folder shows that the state is worked out anew at each change of
// row.
void TTestFileBrowser::OkFollowsTheSelectedRow() {
    TInternalAsDialogForm* host = Open(FDir->path(), QString());
    QVERIFY(host);
    QVERIFY(host->btnOK->isEnabled());
    host->lvData->setCurrentRow(RowOf(host, QStringLiteral("alpha")));
    QVERIFY(!host->btnOK->isEnabled());
    host->lvData->setCurrentRow(RowOf(host, QStringLiteral("c.txt")));
    QVERIFY(host->btnOK->isEnabled());
    host->lvData->setCurrentRow(RowOf(host, QStringLiteral("beta")));
    QVERIFY(!host->btnOK->isEnabled());
    // A disabled OK cannot be pressed.
    Press(host->btnOK);
    QVERIFY(host->isVisible());
    // The press neither closed the browser nor called the callback.
    QCOMPARE(FRecord.Calls, 0);
}

void TTestFileBrowser::ReportsTheSelectedPath_data() {
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("path");
    QTest::newRow("OK on a file") << QStringLiteral("b.jpg") << true << QStringLiteral("b.jpg");
    // OK without a selection counts as accepted but carries an empty path, so a caller has to
    // check both values.
    QTest::newRow("OK, nothing selected") << QString() << true << QString();
    // Cancel reports the selected path as well; the bool alone tells a caller that the choice was
    // not confirmed.
    QTest::newRow("Cancel on a file")
        << QStringLiteral("c.txt") << false << QStringLiteral("c.txt");
}

void TTestFileBrowser::ReportsTheSelectedPath() {
    QFETCH(QString, selected);
    QFETCH(bool, ok);
    QFETCH(QString, path);
    TInternalAsDialogForm* host = Open(FDir->path(), QString());
    QVERIFY(host);
    if (!selected.isEmpty())
        host->lvData->setCurrentRow(RowOf(host, selected));
    Press(ok ? host->btnOK : host->btnCancel);
    // Waits, because the report may come after the click has returned. The count starts from 0 in
    // each row, as init() resets the record.
    QTRY_COMPARE(FRecord.Calls, 1);
    QCOMPARE(FRecord.Accepted, ok);
    // An empty expectation is kept apart, since Path() would turn it into the path of the tree
    // itself.
    QCOMPARE(FRecord.Path, path.isEmpty() ? QString() : Path(path));
}

// Uses two text boxes: the list's search box, which hides rows of the current listing, and the
// path box, where Return lists another folder.
void TTestFileBrowser::EnterListsTheTypedFolder() {
    TInternalAsDialogForm* host = Open(FDir->path(), QStringLiteral("*.png"));
    QVERIFY(host);
    QCOMPARE(Texts(host), QStringList({"alpha", "beta", "a.png"}));
    // What was searched for in this folder does not hide rows of the next one.
    QTest::keyClicks(Page(host)->SearchBox(), QStringLiteral("beta"));
    QCOMPARE(ShownTexts(host), QStringList({"beta"}));
    host->txtSearchData->setFocus();
    // Setting the text alone lists nothing yet; the Return key sent next does.
    host->txtSearchData->setText(Path(QStringLiteral("alpha")));
    QTest::keyClick(host->txtSearchData, Qt::Key_Return);
    // The filter given on opening still applies in the new folder.
    QCOMPARE(Texts(host), QStringList({"drawing.png", "text.png"}));
    // With the search text "beta" still in force, both rows of alpha would be hidden.
    QCOMPARE(ShownTexts(host), Texts(host));
    QCOMPARE(Page(host)->SearchBox()->text(), QString());
    QCOMPARE(host->txtSearchData->text(), Path(QStringLiteral("alpha")));
    // Return in the path box must not act as OK: the browser stays open and reports nothing.
    QVERIFY(host->isVisible());
    QCOMPARE(FRecord.Calls, 0);
}

void TTestFileBrowser::BackListsTheParentFolder_data() {
    QTest::addColumn<QString>("suffix");
    QTest::newRow("folder") << QString();
    QTest::newRow("folder ending with a separator") << QStringLiteral("/");
}

void TTestFileBrowser::BackListsTheParentFolder() {
    QFETCH(QString, suffix);
    TInternalAsDialogForm* host =
        Open(Path(QStringLiteral("alpha")) + suffix, QStringLiteral("*.txt"));
    QVERIFY(host);
    // alpha holds no .txt file and no folder, so the list is empty and the rows compared after
    // Back can come only from the parent.
    QCOMPARE(Texts(host), QStringList());
    Press(host->btnBackDir);
    QCOMPARE(Texts(host), QStringList({"alpha", "beta", "c.txt"}));
    // The parent path ends with a separator and FDir->path() does not, so both are brought to one
    // form before they are compared.
    QCOMPARE(QDir::cleanPath(host->txtSearchData->text()), QDir::cleanPath(FDir->path()));
}

// A parent keeps its closing separator, and separators at the end of the input do not count as a
// level: "/a/b", "/a/b/" and "/a/b//" all give "/a/". The root is its own parent, and a bare name
// has none.
void TTestFileBrowser::ParentFolder_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("parent");
    QTest::newRow("file-like") << QStringLiteral("/a/b") << QStringLiteral("/a/");
    QTest::newRow("trailing separator") << QStringLiteral("/a/b/") << QStringLiteral("/a/");
    QTest::newRow("several separators") << QStringLiteral("/a/b//") << QStringLiteral("/a/");
    QTest::newRow("root stays") << QStringLiteral("/") << QStringLiteral("/");
    QTest::newRow("no separator") << QStringLiteral("name") << QString();
}

void TTestFileBrowser::ParentFolder() {
    QFETCH(QString, path);
    QFETCH(QString, parent);
    // Called on the class, so this test needs no open browser.
    QCOMPARE(TAsFileBrowserPage::ParentFolder(path), parent);
}

void TTestFileBrowser::FolderRowOpensOnDoubleClickOrLongTap_data() {
    QTest::addColumn<bool>("longTap");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QStringList>("names");
    const QStringList top{"alpha", "beta", "a.png", "b.jpg", "c.txt"};
    const QStringList alpha{"drawing.png", "text.png"};
    QTest::newRow("double-click on a folder") << false << QStringLiteral("alpha") << alpha;
    QTest::newRow("long tap on a folder") << true << QStringLiteral("alpha") << alpha;
    // On a file both gestures leave the listing as it was, so the names expected are those of the
    // top folder.
    QTest::newRow("double-click on a file") << false << QStringLiteral("c.txt") << top;
    QTest::newRow("long tap on a file") << true << QStringLiteral("a.png") << top;
}

void TTestFileBrowser::FolderRowOpensOnDoubleClickOrLongTap() {
    QFETCH(bool, longTap);
    QFETCH(QString, row);
    QFETCH(QStringList, names);
    TInternalAsDialogForm* host = Open(FDir->path(), QString());
    QVERIFY(host);
    // The point is in the coordinates of the list's viewport, so the events below are sent to the
    // viewport and not to the list itself.
    const QPoint at = host->lvData->visualItemRect(host->lvData->item(RowOf(host, row))).center();
    if (longTap) {
        // The desktop's stand-in for the long tap.
        QContextMenuEvent press(QContextMenuEvent::Mouse, at,
                                host->lvData->viewport()->mapToGlobal(at));
        QApplication::sendEvent(host->lvData->viewport(), &press);
    } else {
        // A real double-click: the first click selects, the second one opens.
        QTest::mouseClick(host->lvData->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(host->lvData->viewport(), Qt::LeftButton, {}, at);
    }
    QTRY_COMPARE(Texts(host), names);
    QVERIFY(host->isVisible());
    // Neither gesture counts as OK, on a file or on a folder.
    QCOMPARE(FRecord.Calls, 0);
    // A folder opened leaves no row selected: OK is back as at the start.
    if (host->txtSearchData->text() != FDir->path())
        QVERIFY(host->btnOK->isEnabled());
}

// A file that starts like a picture shows it (framed); one named like a picture that
// is not keeps the file icon.
void TTestFileBrowser::PictureFilesShowTheirPicture() {
    TInternalAsDialogForm* host = Open(Path(QStringLiteral("alpha")), QString());
    QVERIFY(host);
    const QImage icon = host->DetailImages.value(6).toImage();
    // Reads the image a row shows, which is either the file's own picture or an icon.
    const auto picture = [host](int row) {
        return host->lvData->item(row)->data(Qt::DecorationRole).value<QImage>();
    };
    const QImage drawing = picture(RowOf(host, QStringLiteral("drawing.png")));
    QVERIFY(!drawing.isNull());
    QVERIFY(drawing != icon);
    // Looks at the centre, away from the frame around the picture. drawing.png was filled with
    // 0xFFFF0000, which is opaque red.
    QCOMPARE(QColor(drawing.pixel(drawing.width() / 2, drawing.height() / 2)), QColor(Qt::red));
    QCOMPARE(picture(RowOf(host, QStringLiteral("text.png"))), icon);
}

void TTestFileBrowser::ListingErrorIsShown_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("unreadable");
    QTest::newRow("missing folder") << QStringLiteral("missing") << false;
    QTest::newRow("a file, not a folder") << QStringLiteral("c.txt") << false;
    QTest::newRow("folder without read permission") << QStringLiteral("alpha") << true;
}

// The message names the listing; the browser stays open with what it could list and
// can go on.
void TTestFileBrowser::ListingErrorIsShown() {
    QFETCH(QString, folder);
    QFETCH(bool, unreadable);
    if (unreadable) {
        // Permission bits do not stop root from reading, so the listing would succeed and no
        // message would come.
        if (geteuid() == 0)
            QSKIP("root reads every folder");
        // Leaves the owner the write bit alone; listing a folder needs the read bit.
        QVERIFY(QFile::setPermissions(Path(folder), QFileDevice::WriteOwner));
    }
    // Opens at the tree's root, which can be listed, so the error comes from the folder typed
    // afterwards.
    TInternalAsDialogForm* host = Open(FDir->path(), QString());
    QVERIFY(host);
    host->txtSearchData->setText(Path(folder));
    QTest::keyClick(host->txtSearchData, Qt::Key_Return);
    // Put back straight after the attempt and before the checks, because a failed check leaves the
    // function at once and the temporary folder could then not be emptied and removed.
    if (unreadable)
        QFile::setPermissions(Path(folder), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner);
    TInternalAsDialogForm* message = LastHost(TAsDialogType::dtMessage);
    QVERIFY(message);
    QTRY_VERIFY(message->isVisible());
    // Only the fixed start of the message and the folder's path are compared; the wording in
    // between is left open.
    QVERIFY(message->lblMessage->text().startsWith(
        QStringLiteral("There was an error on PrepareFileBrowser:")));
    QVERIFY(message->lblMessage->text().contains(Path(folder)));
    QVERIFY(host->isVisible());
    QCOMPARE(FRecord.Calls, 0);
    Press(message->btnOK);
    QTRY_VERIFY(!message->isVisible());
    // Back to where it was.
    Press(host->btnBackDir);
    // missing, c.txt and alpha lie directly in the tree's root, so Back from each of them leads
    // there and lists its five entries.
    QCOMPARE(Texts(host), QStringList({"alpha", "beta", "a.png", "b.jpg", "c.txt"}));
}

// The message is the topmost host, the one that takes input, not hidden behind the
// browser that is shown after it.
void TTestFileBrowser::ErrorOnOpeningShowsOverTheBrowser_data() {
    QTest::addColumn<int>("delay");
    QTest::newRow("shown at once") << 0;
    QTest::newRow("shown after a delay") << 100;
}

void TTestFileBrowser::ErrorOnOpeningShowsOverTheBrowser() {
    QFETCH(int, delay);
    TInternalAsDialogForm* host = Open(Path(QStringLiteral("missing")), QString(), delay);
    QVERIFY(host);
    // Looked up once without waiting: the message host must exist by the time the browser is
    // visible, even if it is not shown yet.
    TInternalAsDialogForm* message = LastHost(TAsDialogType::dtMessage);
    QVERIFY(message);
    QTRY_VERIFY(message->isVisible());
    // Qt keeps sibling widgets in stacking order among the parent's children, with the topmost
    // last, so a higher index means in front.
    const QObjectList& stacking = FWindow->children();
    QVERIFY(stacking.indexOf(message) > stacking.indexOf(host));
    QCOMPARE(Texts(host), QStringList());
}

// `taken` says whether the form ends up with the chosen file. That needs both an accepted browser
// and a file that still exists.
void TTestFileBrowser::FileButtonRoundTrip_data() {
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("deleteFirst");
    QTest::addColumn<bool>("taken");
    QTest::newRow("OK on a file") << true << false << true;
    QTest::newRow("file gone before OK") << true << true << false;
    QTest::newRow("Cancel") << false << false << false;
}

// The form's box gives way (the dimming too) while the browser shows at the downloads
// folder; an existing file chosen is named on the button and read by the form.
void TTestFileBrowser::FileButtonRoundTrip() {
    QFETCH(bool, ok);
    QFETCH(bool, deleteFirst);
    QFETCH(bool, taken);
    // The form works on `params` through a pointer, so the object has to live until the form has
    // reported.
    TAsInputParams params;
    TAsInputParam& param = params.Add();
    param.Name = QStringLiteral("Attachment");
    param.ParamType = ipFile;
    // A value unlike the content of c.txt, so the last check can tell a kept value from a newly
    // read one.
    param.ValueBytes = "before";
    // -1 means no report yet, which differs from both 0 for Cancel and 1 for OK.
    int accepted = -1;
    TAsDialog::InputQuery(QStringLiteral("Form"), &params,
                          [&accepted](bool value) { accepted = value ? 1 : 0; });
    // A QPointer turns null if the form is deleted, where a plain pointer would dangle.
    QPointer<TInternalAsDialogForm> form = LastHost(TAsDialogType::dtInputQuery);
    QVERIFY(form);
    QTRY_VERIFY(form->isVisible());
    // Noted before the browser opens, to check later that the same dimming comes back.
    const qreal dimming = form->rectBackground->FillOpacity();
    auto* button = form->findChild<TAsButton*>(QStringLiteral("ctlTAsButton0"));
    QVERIFY(button);
    Press(button);

    TInternalAsDialogForm* browser = LastHost(TAsDialogType::dtFileBrowser);
    QVERIFY(browser);
    QTRY_VERIFY(browser->isVisible());
    QCOMPARE(browser->lblTitle->text(), QStringLiteral("Select file"));
    QCOMPARE(browser->btnOK->Text(), QStringLiteral("OK"));
    QCOMPARE(browser->btnCancel->Text(), QStringLiteral("Cancel"));
    QCOMPARE(browser->txtSearchData->text(), FDir->path());
    QCOMPARE(Texts(browser), QStringList({"alpha", "beta", "a.png", "b.jpg", "c.txt"}));
    // The form itself stays open; what it hides is its box.
    QVERIFY(form->isVisible());
    QVERIFY(!form->rectMessageBox->isVisible());
    QCOMPARE(form->rectBackground->FillOpacity(), 0.0);

    browser->lvData->setCurrentRow(RowOf(browser, QStringLiteral("c.txt")));
    // Removed after the listing, so the row is still there and selected while its file is gone.
    if (deleteFirst)
        QVERIFY(QFile::remove(Path(QStringLiteral("c.txt"))));
    Press(ok ? browser->btnOK : browser->btnCancel);
    QTRY_VERIFY(form->rectMessageBox->isVisible());
    QCOMPARE(form->rectBackground->FillOpacity(), dimming);
    // The caption "..." means that no file was taken.
    QCOMPARE(button->Text(), taken ? QStringLiteral("c.txt") : QStringLiteral("..."));
    // The button shows the bare file name and keeps the full path in its tagString property.
    QCOMPARE(button->property("tagString").toString(),
             taken ? Path(QStringLiteral("c.txt")) : QString());

    // The form is confirmed in all three cases, so a value left at "before" comes from the file
    // choice and not from cancelling the form.
    Press(form->btnOK);
    QTRY_COMPARE(accepted, 1);
    QCOMPARE(param.ValueBytes, taken ? QByteArray("plain text") : QByteArray("before"));
}

// Supplies main() with a QApplication, which widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TTestFileBrowser)
#include "test_file_browser.moc"
