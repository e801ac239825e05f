/*
 * Runs web searches over HTTP and cuts the results out of the returned pages with regular
 * expressions. The search calls build an encoded path, FetchPage joins it to the host, Send blocks
 * the calling thread in a local event loop until the answer is in, and a parser turns the page
 * into addresses or lines. Requests of one object share its network manager and cookies, so an
 * object must stay on the thread that made it. A page that fails gives an empty list, whereas
 * GetPicture throws and its callers must catch TException.
 */
#include "screens/web_search.h"

#include "base/exception.h"

#include <QBuffer>
#include <QEventLoop>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

namespace {

const QByteArray Accept = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
const QString UserAgent =
    QStringLiteral("Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
                   "Chrome/108.0.0.0 Safari/537.36");
// A stalled server ends the request instead of holding the worker for ever.
constexpr int TransferTimeoutMs = 20000;

struct TAnswer {
    QByteArray Body;
    // Empty when the server sends no such header; CharsetOf then answers UTF-8.
    QByteArray ContentType;
};

// One request, waited for on the calling thread. An answer longer than `maxBytes`
// (announced or received) is cut off and reported as an error.
TAnswer Send(QNetworkAccessManager& network, const QUrl& url, bool head, qint64 maxBytes) {
    QNetworkRequest request(url);
    request.setRawHeader("Accept", Accept);
    request.setHeader(QNetworkRequest::UserAgentHeader, UserAgent);
    // Limits the time without any data, not the whole transfer, so a slow but steady answer may
    // take longer.
    request.setTransferTimeout(TransferTimeoutMs);
    // Redirects are followed, except from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(head ? network.head(request) : network.get(request));
    bool tooLarge = false;
    // The total is -1 when the server announces no length; then only the received count can pass
    // the limit. abort() raises finished, which ends the loop below.
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                     [&tooLarge, &reply, maxBytes](qint64 received, qint64 total) {
                         if (received <= maxBytes && total <= maxBytes)
                             return;
                         tooLarge = true;
                         reply->abort();
                     });
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished does not raise the signal again, and exec would wait for
    // ever.
    if (!reply->isFinished())
        loop.exec();
    // Tested before error(), because abort() leaves an error of its own whose message would hide
    // the real cause.
    if (tooLarge)
        throw TException(QStringLiteral("The answer of %1 is larger than %2 bytes")
                             .arg(url.toDisplayString())
                             .arg(maxBytes));
    // HTTP failures such as 404 count as errors here too, so their bodies are not returned.
    if (reply->error() != QNetworkReply::NoError)
        throw TException(QStringLiteral("Connection Error: ") + reply->errorString());
    return {reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()};
}

// The character set a Content-Type names; UTF-8 when it names none.
QByteArray CharsetOf(const QByteArray& contentType) {
    // For text/html; charset="ISO-8859-1" the second part gives ISO-8859-1: 8 is the length of
    // "charset=", and the quotes are removed.
    for (const QByteArray& part : contentType.split(';')) {
        const QByteArray item = part.trimmed();
        if (item.toLower().startsWith("charset="))
            return item.mid(8).trimmed().replace('"', QByteArray());
    }
    return "UTF-8";
}

// `text` cut at every occurrence of any of `separators`, empty parts dropped.
QStringList SplitAtAny(const QString& text, const QStringList& separators) {
    // Cutting a>b><c at > and < gives a, b and c. Where two separators match at the same place,
    // the earlier one in the list wins.
    QStringList parts;
    qsizetype start = 0;
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype length = 0;
        for (const QString& separator : separators)
            if (QStringView(text).mid(pos).startsWith(separator)) {
                length = separator.size();
                break;
            }
        if (length == 0) {
            ++pos;
            continue;
        }
        if (pos > start)
            parts << text.mid(start, pos - start);
        pos += length;
        start = pos;
    }
    if (start < text.size())
        parts << text.mid(start);
    return parts;
}

// The first word of `text` read as a comma- and blank-separated list whose words may be
// enclosed in double quotes (a doubled quote inside stands for one).
QString FirstDelimitedWord(const QString& text) {
    qsizetype pos = 0;
    while (pos < text.size() && text[pos] <= QLatin1Char(' '))
        ++pos;
    // A quote counts only at the start of the word: "a b" in quotes yields a b, but src="a b"
    // yields src="a, cut at the blank.
    if (pos < text.size() && text[pos] == QLatin1Char('"')) {
        QString word;
        for (++pos; pos < text.size(); ++pos) {
            if (text[pos] != QLatin1Char('"')) {
                word += text[pos];
                continue;
            }
            if (pos + 1 < text.size() && text[pos + 1] == QLatin1Char('"')) {
                word += QLatin1Char('"');
                ++pos;
                continue;
            }
            break;
        }
        return word;
    }
    const qsizetype start = pos;
    while (pos < text.size() && text[pos] > QLatin1Char(' ') && text[pos] != QLatin1Char(','))
        ++pos;
    return text.mid(start, pos - start);
}

// The size goes in as it stands, so a caller must encode it first; the keyword is encoded here.
QString PicturePath(const QString& keyword, const QString& size) {
    return QStringLiteral("/search?as_st=y&tbm=isch&as_q=") + TWebSearch::QueryValue(keyword) +
           QStringLiteral("&as_epq=&as_oq=&as_eq=&imgsz=") + size +
           QStringLiteral("&imgar=&imgc=&imgcolor=&imgtype=&cr=&as_sitesearch=&safe=images"
                          "&as_filetype=&as_rights=");
}

} // namespace

TWebSearch::TWebSearch(QString host)
    : FHost(std::move(host)), FNetwork(std::make_unique<QNetworkAccessManager>()) {
    // The paths appended later begin with a slash, so the host must not end in one.
    while (FHost.endsWith(QLatin1Char('/')))
        FHost.chop(1);
    // In memory only: the engine's cookies live as long as this search.
    FNetwork->setCookieJar(new QNetworkCookieJar(FNetwork.get()));
}

// Defined where QNetworkAccessManager is a complete type, as deleting it requires.
TWebSearch::~TWebSearch() = default;

QString TWebSearch::QueryValue(const QString& keyword) {
    // Blanks are spared from the encoding and then become plus signs, while a real plus is
    // encoded: "a b+c" gives a+b%2Bc. The result is plain ASCII, so the Latin-1 conversions lose
    // nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(keyword, " ").replace(' ', '+'));
}

QByteArray TWebSearch::FetchPage(const QString& pathAndQuery, QByteArray* charset) {
    // Joined as bytes and parsed strictly, so pathAndQuery must already be percent-encoded.
    const QUrl url =
        QUrl::fromEncoded(QUrl(FHost).toEncoded() + pathAndQuery.toLatin1(), QUrl::StrictMode);
    if (!url.isValid())
        throw TException(QStringLiteral("Not a search address: ") + FHost + pathAndQuery);
    // The HEAD answer is not used, but an error in it throws before the GET is sent, and cookies
    // it sets are kept in the jar for the GET.
    Send(*FNetwork, url, true, MaxPageBytes);
    TAnswer answer = Send(*FNetwork, url, false, MaxPageBytes);
    if (charset)
        *charset = CharsetOf(answer.ContentType);
    return answer.Body;
}

// Both bounds are positions among the matches, counted from 0 and included: 0 and 10 give up to
// eleven addresses.
QStringList TWebSearch::PictureAddresses(const QString& content, int first, int last) {
    static const QRegularExpression pattern(
        QStringLiteral(R"([<img\s[^>]*?src\s*=\s*['\"]([^'\"]*?)['\"][^>]*?>)"));
    QStringList addresses;
    int index = 0;
    for (QRegularExpressionMatchIterator it = pattern.globalMatch(content);
         it.hasNext() && index <= last; ++index) {
        const QRegularExpressionMatch match = it.next();
        if (index < first)
            continue;
        // From matched text that reads src="u" alt="x" the first word is src="u", and the two
        // removals leave u.
        QString address = FirstDelimitedWord(match.captured(0));
        address.remove(QStringLiteral("src=\""));
        address.remove(QLatin1Char('"'));
        addresses << address;
    }
    return addresses;
}

QStringList TWebSearch::PictureURLS(const QString& pathAndQuery, int first, int last) {
    QString content;
    try {
        // Latin-1 turns each byte into one character and cannot fail; the ASCII markup the pattern
        // looks for reads the same.
        content = QString::fromLatin1(FetchPage(pathAndQuery, nullptr));
    } catch (const TException&) {
        // No page, no addresses: the window simply stays empty.
        return {};
    }
    return PictureAddresses(content, first, last);
}

QStringList TWebSearch::GetPictureURLS(const QString& aSearchWord) {
    return PictureURLS(PicturePath(aSearchWord, QString()), 0, 10);
}

QStringList TWebSearch::GetPictureURLS(const QString& aSearchWord, const QString& aSize,
                                       int MaxCount) {
    // With MaxCount 10 the query asks for num=11 and matches 1 to 9 are kept, leaving out match 0.
    const QString path = PicturePath(aSearchWord, QueryValue(aSize)) + QStringLiteral("&num=") +
                         QString::number(MaxCount + 1);
    return PictureURLS(path, 1, MaxCount - 1);
}

QImage TWebSearch::GetPicture(const QString& Url) {
    const QUrl url(Url, QUrl::StrictMode);
    // QUrl gives the scheme in lower case, so an address written with HTTP: passes as well.
    const QString scheme = url.scheme();
    // Addresses come from a page somebody else wrote: never let one read local files.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw TException(QStringLiteral("Not a web picture address: ") + Url);
    QByteArray bytes = Send(*FNetwork, url, false, MaxPictureBytes).Body;
    // The buffer works on these bytes in place, so they must outlive the reader.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The limit is the process's, not this reader's: later reads elsewhere keep it too.
    QImageReader::setAllocationLimit(PictureAllocationLimitMB);
    // Comes back null for data that cannot be decoded and for a picture that would need more
    // memory than the limit, however small its file.
    QImage picture = reader.read();
    if (picture.isNull())
        throw TException(
            QStringLiteral("Cannot read the picture at %1: %2").arg(Url, reader.errorString()));
    return picture;
}

QStringList TWebSearch::GetParagraphs(const QString& aSearchword, int MaxCount) {
    QString content;
    try {
        QByteArray charset;
        const QByteArray body = FetchPage(QStringLiteral("/search?q=") + QueryValue(aSearchword) +
                                              QStringLiteral("&num=") + QString::number(MaxCount),
                                          &charset);
        QStringDecoder decoder(charset.constData());
        // A character set name Qt does not support makes the decoder invalid.
        if (!decoder.isValid())
            decoder = QStringDecoder(QStringDecoder::Utf8);
        content = decoder(body);
    } catch (const TException&) {
        return {};
    }
    return GetParagraphsFromContent(TAsSearchEngine::seGoogle, aSearchword, content, MaxCount);
}

QStringList TWebSearch::GetParagraphsFromContent(TAsSearchEngine aSearchEngine,
                                                 const QString& searchWord,
                                                 const QString& aWebContent, int MaxCount) {
    static const QStringList tagEdges{QStringLiteral(">"), QStringLiteral("<")};
    QStringList lines;
    if (aSearchEngine == TAsSearchEngine::seGoogle) {
        // The dot does not match a line break, so the text between the link tag and the closing h3
        // must stand on one line.
        static const QRegularExpression heading(
            QStringLiteral(R"((<a href="\/url)[^>]*>(.*?)<\/h3>)"));
        // Headings passed over are counted too, so the result may hold fewer than MaxCount lines.
        int index = 0;
        for (QRegularExpressionMatchIterator it = heading.globalMatch(aWebContent);
             it.hasNext() && index < MaxCount; ++index) {
            const QStringList parts = SplitAtAny(it.next().captured(0), tagEdges);
            if (parts.size() <= 5 || parts.size() > 55)
                continue;
            // parts[0] is the inside of the link tag; when four more tags follow it, the words
            // come sixth. A sixth piece that mentions span, div or class is taken for markup.
            const QString& title = parts[5];
            if (title.contains(QLatin1String("span")) || title.contains(QLatin1String("div")) ||
                title.contains(QLatin1String("class")))
                continue;
            // The backquote parts the title from the inside of the link tag, which is the tag's
            // whole text and not a bare address.
            lines << title + QLatin1Char('`') + parts[0];
        }
        return lines;
    }
    // GetParagraphs passes seGoogle, so this branch serves direct calls that name another engine.
    static const QRegularExpression item(QStringLiteral(R"(<h3[^>]*>.*?<\/li>)"));
    static const QStringList linkEdges{QStringLiteral("href="), QStringLiteral("\"")};
    int index = 0;
    for (QRegularExpressionMatchIterator it = item.globalMatch(aWebContent); it.hasNext();
         ++index) {
        const QStringList parts = SplitAtAny(it.next().captured(0), tagEdges);
        // The comparison is case-sensitive and takes the keyword as given, not in its query form.
        if (parts.size() <= 20 || !parts[2].contains(searchWord))
            continue;
        const QStringList pieces = SplitAtAny(parts[1], linkEdges);
        // A heading without its link is where the readable part of the page ends.
        if (pieces.size() < 5)
            break;
        lines << parts[2] + QLatin1Char('`') + pieces[4];
        if (index > MaxCount - 1)
            break;
    }
    return lines;
}
