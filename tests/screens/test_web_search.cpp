/*
 * Checks a web search class against a local test server that plays the engine: which requests it
 * sends, and what it takes from the pages and pictures that come back. A test that needs the
 * network makes its own server, adds its routes and passes the server's address to the search
 * object, so the canned answers decide the result. Other tests hand markup straight to the static
 * parsing functions. Page lookups that fail are expected to give empty lists, whereas a refused
 * picture is expected to throw.
 */
#include "screens/web_search.h"
#include "search_http_server.h"

#include "base/exception.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The encoded keyword goes between these two halves. The result is compared with the raw request
// target, so even a changed parameter order fails the test.
const QString PicturePathStart = QStringLiteral("/search?as_st=y&tbm=isch&as_q=");
const QString PicturePathEnd =
    QStringLiteral("&as_epq=&as_oq=&as_eq=&imgsz=&imgar=&imgc=&imgcolor=&imgtype=&cr="
                   "&as_sitesearch=&safe=images&as_filetype=&as_rights=");

// A picture results page with `count` img tags, each with an attribute before src as the
// engine writes them, pointing at /p<n>.png on `host`.
QByteArray PictureResultsPage(const QString& host, int count) {
    QByteArray page = "<html><body><div class=\"results\">\n";
    // Each number goes into both the alt text and the address, so a test can tell from /p0.png,
    // /p1.png and so on which tags were taken and in what order.
    for (int i = 0; i < count; ++i)
        page +=
            QStringLiteral("<div><img alt=\"result %1\" src=\"%2/p%1.png\" width=\"120\"></div>\n")
                .arg(i)
                .arg(host)
                .toLatin1();
    return page + "</div></body></html>";
}

// A single colour compresses very well, so even a picture of thousands of pixels a side gives a
// small file; the oversized picture in pictureRefused() relies on that.
QByteArray Png(QSize size, QImage::Format format = QImage::Format_RGB32) {
    QImage picture(size, format);
    picture.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// A text results page in the engine's layout: one anchor per result up to the end of its
// heading.
QByteArray TextResultsPage() {
    // The middle result has a span in its heading and must be left out. The first link carries an
    // &amp; that is expected back as it stands, not decoded.
    return "<html><body>\n"
           "<div><a href=\"/url?q=https://apples.example/&amp;sa=U\" data-ved=\"x\"><br>"
           "<h3 class=\"r\"><div><b>Red apples - all about them</b></div></h3></a></div>\n"
           "<div><a href=\"/url?q=https://span.example/\"><br><h3 class=\"r\"><div><b>"
           "<span>skipped</span></b></div></h3></a></div>\n"
           "<div><a href=\"/url?q=https://orchard.example/\" data-ved=\"y\"><br>"
           "<h3 class=\"r\"><div><b>Orchard guide</b></div></h3></a></div>\n"
           "</body></html>";
}

} // namespace

class TTestWebSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keywordSentAsQueryValue_data();
    void keywordSentAsQueryValue();
    void headThenGetShareCookies();
    void fifteenPicturesGiveElevenAndNine();
    void quotedSourceGivesBareAddress_data();
    void quotedSourceGivesBareAddress();
    void failingPageGivesNoAddresses();
    void textResultsSkipSpanHeadings();
    void googleLayout();
    void aolLayout();
    void pictureDownloaded();
    void pictureRefused_data();
    void pictureRefused();
};

void TTestWebSearch::keywordSentAsQueryValue_data() {
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("sent");
    // Each keyword holds something that would change the query if sent raw. A plus would be read
    // as a blank, "pear&tbm=vid" would add a second tbm beside the picture search's own, and
    // everything after # would be taken for a fragment and not sent. The accented letter goes out
    // as its two UTF-8 bytes, C3 A9.
    QTest::newRow("blank") << "red apple"
                           << "red+apple";
    QTest::newRow("plus") << "c++ book"
                          << "c%2B%2B+book";
    QTest::newRow("another key") << "pear&tbm=vid"
                                 << "pear%26tbm%3Dvid";
    QTest::newRow("fragment") << "a#b"
                              << "a%23b";
    QTest::newRow("non-ASCII") << QStringLiteral(u"p\u00E9che") << "p%C3%A9che";
}

void TTestWebSearch::keywordSentAsQueryValue() {
    QFETCH(QString, keyword);
    QFETCH(QString, sent);
    TSearchHttpServer server;
    server.Route(QStringLiteral("/search"),
                 [](const TSearchRequest&) { return TSearchHttpServer::Ok("<html></html>"); });
    TWebSearch search(server.Host());
    search.GetPictureURLS(keyword);
    search.GetPictureURLS(keyword, QStringLiteral("medium"), 10);
    search.GetParagraphs(keyword, 5);

    const QList<TSearchRequest> requests = server.Requests();
    // Three lookups, each a HEAD followed by a GET of the same target, make six requests. Even
    // positions are therefore HEAD and odd ones GET.
    QCOMPARE(requests.size(), 6);
    const QString picture = PicturePathStart + sent + PicturePathEnd;
    // A limit of 10 is sent as num=11 in a picture search, while the text search below sends its
    // limit of 5 unchanged.
    const QString webPicture = PicturePathStart + sent +
                               QStringLiteral("&as_epq=&as_oq=&as_eq=&imgsz=medium&imgar=&imgc="
                                              "&imgcolor=&imgtype=&cr=&as_sitesearch=&safe=images"
                                              "&as_filetype=&as_rights=&num=11");
    const QString text = QStringLiteral("/search?q=") + sent + QStringLiteral("&num=5");
    const QStringList expected{picture, picture, webPicture, webPicture, text, text};
    for (int i = 0; i < requests.size(); ++i) {
        QCOMPARE(QString::fromLatin1(requests[i].Target), expected[i]);
        QCOMPARE(requests[i].Method, QByteArray(i % 2 == 0 ? "HEAD" : "GET"));
        QCOMPARE(requests[i].Headers.value("accept"),
                 QByteArray("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"));
    }
}

void TTestWebSearch::headThenGetShareCookies() {
    TSearchHttpServer server;
    const QString host = server.Host();
    server.Route(QStringLiteral("/search"), [host](const TSearchRequest& request) {
        if (request.Method == "HEAD")
            return TSearchHttpServer::Ok({}, "Set-Cookie: consent=yes; Path=/\r\n");
        // Pictures only for a visitor who came by the HEAD first.
        const bool consented = request.Headers.value("cookie").contains("consent=yes");
        // Without the cookie the GET receives an empty page, so finding three addresses proves
        // that the cookie set by the HEAD was sent back within the same lookup.
        return TSearchHttpServer::Ok(consented ? PictureResultsPage(host, 3) : QByteArray());
    });
    TWebSearch search(host);
    QCOMPARE(search.GetPictureURLS(QStringLiteral("apple")).size(), 3);
}

void TTestWebSearch::fifteenPicturesGiveElevenAndNine() {
    TSearchHttpServer server;
    const QString host = server.Host();
    server.Route(QStringLiteral("/search"), [host](const TSearchRequest&) {
        return TSearchHttpServer::Ok(PictureResultsPage(host, 15));
    });
    TWebSearch search(host);
    QStringList expected;
    for (int i = 0; i < 15; ++i)
        expected << host + QStringLiteral("/p%1.png").arg(i);
    // The two overloads take different parts of the same page. The short one gives the first
    // eleven addresses, p0 to p10; the one with a size and a limit of 10 leaves out p0 and gives
    // the nine from p1 to p9.
    QCOMPARE(search.GetPictureURLS(QStringLiteral("apple")), expected.mid(0, 11));
    QCOMPARE(search.GetPictureURLS(QStringLiteral("apple"), QStringLiteral("medium"), 10),
             expected.mid(1, 9));
}

void TTestWebSearch::quotedSourceGivesBareAddress_data() {
    QTest::addColumn<QString>("content");
    QTest::addColumn<QStringList>("addresses");
    QTest::newRow("attribute before src")
        << R"(<p><img class="t" src="https://img.example/a.jpg" alt="x"></p>)"
        << QStringList{"https://img.example/a.jpg"};
    QTest::newRow("two tags, in order")
        << R"(<img alt="" src="http://h/1.png" width="9"><img alt="" src="http://h/2.png" />)"
        << QStringList{"http://h/1.png", "http://h/2.png"};
    // A link to a picture file does not count: addresses come from img tags.
    QTest::newRow("no img tag") << R"(<a href="http://h/1.png">x</a>)" << QStringList{};
}

void TTestWebSearch::quotedSourceGivesBareAddress() {
    QFETCH(QString, content);
    QFETCH(QStringList, addresses);
    QCOMPARE(TWebSearch::PictureAddresses(content, 0, 10), addresses);
}

void TTestWebSearch::failingPageGivesNoAddresses() {
    TSearchHttpServer server; // no routes: every request is answered 404
    TWebSearch search(server.Host());
    // A 404 is not reported as an exception here; callers get an empty list, the same as for a
    // page without results.
    QVERIFY(search.GetPictureURLS(QStringLiteral("apple")).isEmpty());
    QVERIFY(search.GetParagraphs(QStringLiteral("apple"), 10).isEmpty());
}

void TTestWebSearch::textResultsSkipSpanHeadings() {
    TSearchHttpServer server;
    server.Route(QStringLiteral("/search"), [](const TSearchRequest&) {
        return TSearchHttpServer::Ok(TextResultsPage(), {}, "text/html; charset=UTF-8");
    });
    TWebSearch search(server.Host());
    // Each entry is the heading's text, a backtick, then the inside of the anchor tag without its
    // angle brackets, so whoever uses an entry has to split it at the backtick and still pick the
    // address out of the tag.
    QCOMPARE(search.GetParagraphs(QStringLiteral("apple"), 10),
             QStringList({"Red apples - all about them`a href=\"/url?q=https://apples.example/"
                          "&amp;sa=U\" data-ved=\"x\"",
                          "Orchard guide`a href=\"/url?q=https://orchard.example/\" "
                          "data-ved=\"y\""}));
    // MaxCount counts headings, the skipped one too.
    QCOMPARE(TWebSearch::GetParagraphsFromContent(TAsSearchEngine::seGoogle, QStringLiteral("x"),
                                                  QString::fromLatin1(TextResultsPage()), 2)
                 .size(),
             1);
}

void TTestWebSearch::googleLayout() {
    // Too few parts (no line), then a heading with class in its title (no line).
    const QString content =
        QStringLiteral("<a href=\"/url?q=a\"><h3>short</h3>\n"
                       "<a href=\"/url?q=b\"><br><h3><b><i>class act</i></b></h3>\n"
                       "<a href=\"/url?q=c\"><br><h3><b><i>Third</i></b></h3>\n");
    // The keyword is empty and the third heading is still returned, so for this engine the titles
    // are not filtered by the keyword. The AOL layout below does filter them.
    QCOMPARE(
        TWebSearch::GetParagraphsFromContent(TAsSearchEngine::seGoogle, QString(), content, 10),
        QStringList{"Third`a href=\"/url?q=c\""});
}

void TTestWebSearch::aolLayout() {
    // An AOL-style result: the heading's link, then enough markup to pass the size check.
    auto result = [](const QString& title, const QString& link) {
        // No blank stands between data-pos and href; the test covers the markup in just this
        // spelling. Passing both strings to one arg() call keeps a percent sign in the link from
        // being taken for a place marker.
        QString item =
            QStringLiteral("<h3 class=\"title\"><a class=\"ac\" data-pos=\"1\"href=\"%1\" "
                           "target=\"_blank\">%2</a></h3>")
                .arg(link, title);
        for (int i = 0; i < 10; ++i)
            item += QStringLiteral("<p>text %1</p>").arg(i);
        return item + QStringLiteral("</li>\n");
    };
    const QString content =
        result(QStringLiteral("Apple pie"), QStringLiteral("https://pie.example/")) +
        result(QStringLiteral("Pear tart"), QStringLiteral("https://tart.example/")) +
        QStringLiteral("<h3>Apple short</h3></li>\n") +
        result(QStringLiteral("Apple cider"), QStringLiteral("https://cider.example/")) +
        result(QStringLiteral("Apple jam"), QStringLiteral("https://jam.example/"));
    // "Pear tart" lacks the word and "Apple short" has neither a link nor enough markup, so three
    // of the five headings remain. With a limit of 2 further down, "Apple cider" is still
    // returned, so the dropped "Apple short" does not cost it its place. Unlike the Google
    // entries, these carry the bare address after the backtick.
    QCOMPARE(TWebSearch::GetParagraphsFromContent(TAsSearchEngine::seAOL, QStringLiteral("Apple"),
                                                  content, 10),
             QStringList({"Apple pie`https://pie.example/", "Apple cider`https://cider.example/",
                          "Apple jam`https://jam.example/"}));
    // The word is matched in its exact case.
    QVERIFY(TWebSearch::GetParagraphsFromContent(TAsSearchEngine::seAOL, QStringLiteral("apple"),
                                                 content, 10)
                .isEmpty());
    // Adding stops once the match number has passed MaxCount - 1.
    QCOMPARE(TWebSearch::GetParagraphsFromContent(TAsSearchEngine::seAOL, QStringLiteral("Apple"),
                                                  content, 2),
             QStringList({"Apple pie`https://pie.example/", "Apple cider`https://cider.example/"}));
}

void TTestWebSearch::pictureDownloaded() {
    TSearchHttpServer server;
    server.Route(QStringLiteral("/p.png"), [](const TSearchRequest&) {
        return TSearchHttpServer::Ok(Png(QSize(30, 20)), {}, "image/png");
    });
    TWebSearch search(server.Host());
    const QImage picture = search.GetPicture(server.Url(QStringLiteral("/p.png")));
    QCOMPARE(picture.size(), QSize(30, 20));
    // PNG is lossless, so the colour must match exactly; the size alone would not show that the
    // pixels were decoded.
    QCOMPARE(picture.pixelColor(5, 5), QColor(Qt::darkGreen));
}

void TTestWebSearch::pictureRefused_data() {
    // The value is read in three ways by the test: a path starting with a slash is fetched from
    // the server, "file" and the "data:" prefix are completed to real addresses, and the rest is
    // passed on as written.
    QTest::addColumn<QString>("path");
    QTest::newRow("missing") << "/missing.png";
    QTest::newRow("not a picture") << "/text";
    QTest::newRow("more than 8 MiB, announced") << "/large";
    // This answer has no Content-Length, so the size can only be noticed while the body is
    // arriving, not from the headers.
    QTest::newRow("more than 8 MiB, unannounced") << "/large-unannounced";
    QTest::newRow("decodes beyond the allocation limit") << "/bomb.png";
    QTest::newRow("local file") << "file";
    QTest::newRow("resource") << "qrc:/qt-project.org/qmime/freedesktop.org.xml";
    QTest::newRow("data") << "data:image/png;base64,";
    QTest::newRow("relative") << "<img";
}

void TTestWebSearch::pictureRefused() {
    QFETCH(QString, path);
    TSearchHttpServer server;
    server.Route(QStringLiteral("/text"),
                 [](const TSearchRequest&) { return TSearchHttpServer::Ok("<html></html>"); });
    // The body starts with a valid small PNG, so a reader that ignored the trailing bytes could
    // still decode it; the size has to be the reason for refusal. It is built just for the two
    // rows that use it.
    const QByteArray large = path.startsWith(QLatin1String("/large"))
                                 ? Png(QSize(4, 4)) + QByteArray(qsizetype(8) * 1024 * 1024, 'x')
                                 : QByteArray();
    server.Route(QStringLiteral("/large"), [large](const TSearchRequest&) {
        return TSearchHttpServer::Ok(large, {}, "image/png");
    });
    server.Route(QStringLiteral("/large-unannounced"), [large](const TSearchRequest&) {
        return "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n\r\n" + large;
    });
    // A few kilobytes that would take about 70 MB as a bitmap.
    const QByteArray bomb = path == QLatin1String("/bomb.png")
                                ? Png(QSize(4200, 4200), QImage::Format_RGB888)
                                : QByteArray();
    // 4200 x 4200 is 17,640,000 pixels, or 70,560,000 bytes at four bytes each. The download
    // itself is far below 8 MiB, so this row passes only if the decoded size is limited as well.
    server.Route(QStringLiteral("/bomb.png"), [bomb](const TSearchRequest&) {
        return TSearchHttpServer::Ok(bomb, {}, "image/png");
    });
    QTemporaryDir dir;
    const QString localPicture = dir.filePath(QStringLiteral("local.png"));
    {
        // The inner block closes the file, so its bytes are on disk before the picture is asked
        // for.
        QFile file(localPicture);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Png(QSize(10, 10)));
    }
    QString url = path.startsWith(QLatin1Char('/')) ? server.Url(path) : path;
    // The local file and the data address both hold a proper 10 x 10 PNG. If either were opened it
    // would decode, so the refusal has to come from the kind of address.
    if (path == QLatin1String("file"))
        url = QUrl::fromLocalFile(localPicture).toString();
    if (path.startsWith(QLatin1String("data:")))
        url += QString::fromLatin1(Png(QSize(10, 10)).toBase64());

    TWebSearch search(server.Host());
    // The row fails if GetPicture() returns normally, even with a null picture: refusal means a
    // TException.
    QVERIFY_THROWS_EXCEPTION(TException, search.GetPicture(url));
}

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    TTestWebSearch test;
    // qExec() returns the number of failed tests, so the process ends with a non-zero code when
    // something fails.
    return QTest::qExec(&test, argc, argv);
}

#include "test_web_search.moc"
