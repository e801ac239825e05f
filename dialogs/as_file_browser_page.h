#pragma once

#include "dialogs/as_dialog_types.h"
#include "dialogs/as_list_page.h"

#include <QStringList>

// The file browser: a folder's sub-folders, then its files, as rows of the list page
// (main line the name, second line the full path, tag 0 for a folder and 1 for a file),
// with the folder in the path box txtSearchData and the back button btnBackDir above
// them. A folder row opens on a double-click or a long tap; OK reports the selected
// file's full path, or an empty path when no row is selected.
class TAsFileBrowserPage : public TAsListPage {
    Q_OBJECT
public:
    static constexpr int kFolderTag = 0;
    static constexpr int kFileTag = 1;

    // `searchFilter`: file name patterns separated by ";"; none lists every file.
    // `onAccept` may be empty.
    TAsFileBrowserPage(TInternalAsDialogForm& host, const QString& searchFilter,
                       TAsAcceptTextProc onAccept);
    ~TAsFileBrowserPage() override;

    // Shows the page and lists `rootPath`; a blank root lists the downloads folder.
    void Build(const QString& rootPath);
    // Lists `folderPath` with the dialog's filter. A listing that fails part way is
    // shown in a message; the rows added until then stay.
    void PrepareFileBrowser(const QString& folderPath);
    // The folder the back button lists for the path box text `path`.
    static QString ParentFolder(const QString& path);
    // The full path of the selected row; empty when none is selected.
    QString SelectedPath() const;

    // F5 lists the path box's folder again.
    void Refresh() override { PrepareFileBrowser(PathText()); }
    void Finish(bool accepted) override;

protected:
    void Tap(QListWidgetItem& row) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString PathText() const;
    void ListFolder(const QString& folder);
    void ReportListingError(const QString& message);
    void AddEntry(const QString& path, bool folder);
    void SelectionChanged();
    void ArrangePathBar();

    // The search filter it was opened with, as name patterns.
    QStringList FPatterns;
    TAsAcceptTextProc FOnAccept;
    // Keeps the room above the search box where the path box and its back button sit.
    QWidget* FPathBar = nullptr;
};
