/*
 * Strips whitespace from the text, then has Qt decode the rest strictly, giving an empty result
 * when the text does not decode.
 */
#include "base64_decoded.h"

std::optional<QByteArray> Base64Decoded(QStringView text) {
    QByteArray compact;
    compact.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u' ':
        case u'\t':
        case u'\n':
        case u'\r':
        case u'\f':
        case u'\v':
            continue;
        default:
            // Checked before the narrowing to char, which would turn U+0141 into 0x41, a valid
            // 'A'.
            if (c.unicode() > 0x7F)
                return std::nullopt;
            compact += char(c.unicode());
        }
    }
    if (compact.size() % 4 == 1)
        return std::nullopt;
    auto decoded =
        QByteArray::fromBase64Encoding(std::move(compact), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return std::move(decoded.decoded);
}
