#pragma once

#include "screens/picture_search_window.h"
#include "screens/web_search.h"

// Picks a picture for a keyword among the engine's medium-sized picture results (the first
// result skipped, at most 9), and reads the engine's text results for callers that want
// titles and links. The reading functions block: call them off the user-interface thread.
class TAsWebSearchForm : public TPictureSearchWindow {
    Q_OBJECT
public:
    explicit TAsWebSearchForm(QWidget* parent = nullptr);

    QStringList GetPictureURLS(const QString& aSearchWord, const QString& aSize,
                               int MaxCount) const;
    QImage GetPicture(const QString& Url) const;
    QStringList GetParagraphs(const QString& aSearchword, int MaxCount) const;
    static QStringList GetParagraphsFromContent(TAsSearchEngine aSearchEngine,
                                                const QString& searchWord,
                                                const QString& aWebContent, int MaxCount) {
        return TWebSearch::GetParagraphsFromContent(aSearchEngine, searchWord, aWebContent,
                                                    MaxCount);
    }

    // What the window itself asks for.
    static constexpr int PictureCount = 10;
    static QString PictureSize() { return QStringLiteral("medium"); }
};
