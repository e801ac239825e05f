#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

class QNetworkAccessManager;

// The two result-page layouts GetParagraphsFromContent understands.
enum class TAsSearchEngine { seGoogle, seAOL };

// Reads a web search engine's result pages: picture addresses out of its picture results,
// titles and links out of its text results, and the pictures themselves. Each request is
// a HEAD then a GET through one cookie store, so the cookies the engine sets on the HEAD
// reach the GET. Calls block until the answer is in: use one object per thread (it owns
// its network access manager), off the user-interface thread when waiting matters.
class TWebSearch {
public:
    // `host`: scheme, host and optional port of the engine ("https://www.google.com"); any
    // scheme and port, so a local mirror can stand in. TLS is verified against the
    // system's trust store.
    explicit TWebSearch(QString host);
    ~TWebSearch();

    // The picture window's list: at most 11 addresses (matches 0 to 10).
    QStringList GetPictureURLS(const QString& aSearchWord);
    // The web window's list: the first match is skipped, then matches 1 to MaxCount - 1.
    QStringList GetPictureURLS(const QString& aSearchWord, const QString& aSize, int MaxCount);
    // Downloads and decodes the picture at `Url`. Only http and https are fetched, at most
    // MaxPictureBytes and with a bounded decode. Throws TException on any failure.
    QImage GetPicture(const QString& Url);
    // Result lines ("title`link") of the engine's text results for `aSearchword`.
    QStringList GetParagraphs(const QString& aSearchword, int MaxCount);

    // Result lines out of a results page already fetched; any error ends the list with the
    // lines found so far.
    static QStringList GetParagraphsFromContent(TAsSearchEngine aSearchEngine,
                                                const QString& searchWord,
                                                const QString& aWebContent, int MaxCount);
    // The addresses of the picture-pattern matches `first` to `last` (inclusive) of `content`.
    static QStringList PictureAddresses(const QString& content, int first, int last);
    // `keyword` as a query value: blanks become "+", every other character that could end
    // or change the value is percent-encoded.
    static QString QueryValue(const QString& keyword);

    static constexpr qint64 MaxPictureBytes = qint64(8) * 1024 * 1024;
    static constexpr qint64 MaxPageBytes = qint64(8) * 1024 * 1024;
    // Decoding a picture may allocate at most this much (megabytes).
    static constexpr int PictureAllocationLimitMB = 64;

private:
    // HEAD then GET of `pathAndQuery` on the host; the body, its character set in `charset`.
    QByteArray FetchPage(const QString& pathAndQuery, QByteArray* charset);
    QStringList PictureURLS(const QString& pathAndQuery, int first, int last);

    QString FHost;
    std::unique_ptr<QNetworkAccessManager> FNetwork;
};
