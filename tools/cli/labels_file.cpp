/*
 * Builds a label model from JSON text, checking it on the way. ReadLabelsFile parses the document,
 * reads the canvas size and then adds one line to the model per array element, which ReadLine
 * fills from the members present. Problems found by these checks go through Fail, which throws, so
 * the caller gets either a complete model or an exception. Messages count label lines from 1.
 */
#include "labels_file.h"

#include "base/exception.h"
#include "data/json_document.h"

#include <QDir>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Canvas sizes beyond this are a mistake, not a label.
constexpr int MaxCanvasSide = 20000;

// Being noreturn, it lets ReadWord end on a call to it without returning a value.
[[noreturn]] void Fail(const QString& why) {
    throw TException(QStringLiteral("Label file: %1").arg(why));
}

// A missing member is not a number and fails like a wrong one. For a fraction toInt answers 0, so
// 20.5 is compared with 0 and refused, while 450.0 passes as 450.
int ReadSize(const QJsonObject& object, const char* name) {
    const QJsonValue value = object.value(QLatin1String(name));
    if (!value.isDouble() || value.toDouble() != double(value.toInt()) || value.toInt() < 1 ||
        value.toInt() > MaxCanvasSide)
        Fail(QStringLiteral("\"%1\" must be a whole number from 1 to %2")
                 .arg(QLatin1String(name))
                 .arg(MaxCanvasSide));
    return value.toInt();
}

// Matches the whole word with its case: "Center" is found, "center" is an error. A value that is
// not a string reads as an empty word, which none of the tables holds, so it fails too.
template <typename T, std::size_t N>
T ReadWord(const QJsonValue& value, const char* member, int line,
           const std::pair<const char*, T> (&words)[N]) {
    const QString word = value.toString();
    for (const auto& [text, item] : words)
        if (word == QLatin1String(text))
            return item;
    Fail(QStringLiteral("line %1: unknown \"%2\" value '%3'")
             .arg(line)
             .arg(QLatin1String(member), word));
}

TBarcodeImage ReadPicture(const QString& path, const QString& baseFolder, int line) {
    // An absolute path is used as it is; baseFolder applies only to a relative one.
    const QString file = QDir(baseFolder).filePath(path);
    QImageReader reader(file);
    QImage picture = reader.read();
    if (picture.isNull())
        Fail(QStringLiteral("line %1: cannot read picture %2: %3")
                 .arg(line)
                 .arg(file, reader.errorString()));
    return std::make_shared<const QImage>(std::move(picture));
}

void ReadLine(const QJsonObject& object, int number, const QString& baseFolder, TPrintLabel& line) {
    static const std::pair<const char*, TTextAlign> aligns[] = {{"Center", TTextAlign::Center},
                                                                {"Leading", TTextAlign::Leading},
                                                                {"Trailing", TTextAlign::Trailing}};
    static const std::pair<const char*, TFontStyle> styles[] = {
        {"fsBold", TFontStyle::fsBold},
        {"fsItalic", TFontStyle::fsItalic},
        {"fsUnderline", TFontStyle::fsUnderline},
        {"fsStrikeOut", TFontStyle::fsStrikeOut}};
    static const std::pair<const char*, TPrintLabelBarcodeType> barcodes[] = {
        {"None", TPrintLabelBarcodeType::None},
        {"Code128", TPrintLabelBarcodeType::Code128},
        {"QRCode", TPrintLabelBarcodeType::QRCode}};

    if (object.contains(QLatin1String("text")))
        line.Text = object.value(QLatin1String("text")).toString();
    if (object.contains(QLatin1String("fontSize"))) {
        const QJsonValue size = object.value(QLatin1String("fontSize"));
        if (!size.isDouble())
            Fail(QStringLiteral("line %1: \"fontSize\" must be a number").arg(number));
        // Clamped before the cast, because converting a double outside the range of qint32 is
        // undefined: 3e10 becomes 1000000000. The cast drops fractions, so 12.7 gives 12.
        line.FontSize = qint32(std::clamp(size.toDouble(), -1e9, 1e9));
    }
    if (object.contains(QLatin1String("align")))
        line.Align = ReadWord(object.value(QLatin1String("align")), "align", number, aligns);
    if (object.contains(QLatin1String("style"))) {
        // Cleared first, so the words given replace the style of a new line instead of adding to
        // it; an empty array leaves no style.
        line.Style = {};
        for (const auto& word : object.value(QLatin1String("style")).toArray())
            line.Style |= ReadWord(word, "style", number, styles);
    }
    if (object.contains(QLatin1String("barcode")))
        line.Barcode =
            ReadWord(object.value(QLatin1String("barcode")), "barcode", number, barcodes);
    // A missing or empty path leaves the line's picture as it was.
    const QString picture = object.value(QLatin1String("barcodeImage")).toString();
    if (!picture.isEmpty())
        line.BarcodeImage = ReadPicture(picture, baseFolder, number);
}

} // namespace

std::unique_ptr<TPrintLabels> ReadLabelsFile(const QByteArray& json, const QString& baseFolder) {
    QJsonParseError error;
    const QJsonDocument doc = ParseJsonDocument(json, &error);
    if (error.error != QJsonParseError::NoError)
        Fail(
            QStringLiteral("not JSON: %1 at offset %2").arg(error.errorString()).arg(error.offset));
    if (!doc.isObject())
        Fail(QStringLiteral("expected an object with width, height and lines"));
    const QJsonObject root = doc.object();
    auto labels = std::make_unique<TPrintLabels>();
    labels->SetWidth(ReadSize(root, "width"));
    labels->SetHeight(ReadSize(root, "height"));
    // Without "lines" the array is empty, and the result is a label of the given size with no
    // lines added.
    const QJsonArray lines = root.value(QLatin1String("lines")).toArray();
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines[i].isObject())
            Fail(QStringLiteral("line %1 is not an object").arg(i + 1));
        // The line is added before it is filled; if ReadLine throws, the unique_ptr discards the
        // whole model with it.
        ReadLine(lines[i].toObject(), i + 1, baseFolder, labels->Add());
    }
    return labels;
}
