/*
 * Recognises the questions a sender asks between jobs and builds the answers. Any tries a status
 * query first, then picks one matcher by the first byte. A matcher reports the bytes used, no
 * question, or a wait for more, and the wait is ruled out once the stream has ended. Answers are
 * cut from the question's own bytes, so these have to be kept exactly as received.
 */
#include "printer_question.h"

namespace {

using TKind = TPrinterQuestion::TKind;

constexpr qsizetype MaxEchoText = 64;

bool Printable(char c) {
    return c >= 0x20 && c <= 0x7E;
}

// How far `bytes` agrees with `literal`: the length of the literal when it is all
// there, -1 when they differ, 0 when the bytes end first (a prefix).
qsizetype Literal(QByteArrayView bytes, QByteArrayView literal) {
    const qsizetype common = qMin(bytes.size(), literal.size());
    if (bytes.first(common) != literal.first(common))
        return -1;
    return common == literal.size() ? literal.size() : 0;
}

TQuestionMatch Matched(TKind kind, qsizetype used) {
    TQuestionMatch match;
    match.Used = used;
    match.Kind = kind;
    return match;
}

TQuestionMatch Partial(bool streamEnded) {
    TQuestionMatch match;
    // At the end of the stream this leaves the plain "no question" result, and the caller reads
    // the bytes as something else.
    match.NeedMore = !streamEnded;
    return match;
}

// CR LF or LF at `at` ends a question line.
TQuestionMatch LineEnd(QByteArrayView bytes, qsizetype at, TKind kind, bool streamEnded) {
    if (at >= bytes.size())
        return Partial(streamEnded);
    if (bytes[at] == '\n')
        return Matched(kind, at + 1);
    if (bytes[at] != '\r')
        return {};
    if (at + 1 >= bytes.size())
        return Partial(streamEnded);
    return bytes[at + 1] == '\n' ? Matched(kind, at + 2) : TQuestionMatch{};
}

TQuestionMatch Echo(QByteArrayView bytes, bool streamEnded) {
    const qsizetype head = Literal(bytes, "OUT \"");
    if (head < 0)
        return {};
    if (head == 0)
        return Partial(streamEnded);
    qsizetype at = head;
    while (at < bytes.size() && bytes[at] != '"') {
        // 64 characters pass and a 65th rules the question out, which also limits how long an
        // unclosed text keeps the decoder waiting.
        if (!Printable(bytes[at]) || at - head >= MaxEchoText)
            return {};
        ++at;
    }
    if (at >= bytes.size())
        return Partial(streamEnded);
    // Starts after the closing quote: in OUT "ok" CR LF the quote is at 7, the line end is read
    // from 8, and 10 bytes are used.
    return LineEnd(bytes, at + 1, TKind::qkEcho, streamEnded);
}

TQuestionMatch LabelCount(QByteArrayView bytes, bool streamEnded) {
    const qsizetype used = Literal(bytes, "! U1 getvar \"odometer.total_label_count\"");
    if (used < 0)
        return {};
    if (used == 0)
        return Partial(streamEnded);
    return LineEnd(bytes, used, TKind::qkLabelCount, streamEnded);
}

} // namespace

TQuestionMatch TQuestionMatch::ProcessId(QByteArrayView bytes, bool streamEnded) {
    // The length is passed because the literal contains a NUL.
    const qsizetype head = Literal(bytes, QByteArrayView("\x1d\x28\x48\x06\x00\x30\x30", 7));
    if (head < 0)
        return {};
    // Checks d1..d4 as far as they have arrived, so an unprintable one is refused without waiting
    // for all 11 bytes.
    for (qsizetype at = 7; at < qMin<qsizetype>(bytes.size(), 11); ++at)
        if (!Printable(bytes[at]))
            return {};
    if (bytes.size() < 11)
        return Partial(streamEnded);
    return Matched(TKind::qkProcessId, 11);
}

TQuestionMatch TQuestionMatch::Any(QByteArrayView bytes, bool streamEnded) {
    if (bytes.isEmpty())
        return {};
    // A status query is recognised by its first three bytes, so the state does not matter.
    const TStatusReply status = TStatusReply::Match(bytes, TVirtualState::vsReady);
    if (status.Used > 0)
        return Matched(TKind::qkStatus, status.Used);
    if (status.NeedMore)
        return Partial(streamEnded);
    switch (bytes[0]) {
    case 0x1d:
        return ProcessId(bytes, streamEnded);
    case 'O':
        return Echo(bytes, streamEnded);
    case '!':
        return LabelCount(bytes, streamEnded);
    default:
        return {};
    }
}

QByteArray TPrinterQuestion::StatusAnswer(TVirtualState state) const {
    return TStatusReply::Match(Bytes, state).Answer;
}

QByteArray TPrinterQuestion::CompletionAnswer(qint64 labelsPrinted) const {
    switch (Kind) {
    case TKind::qkProcessId:
        return QByteArray("\x37\x22", 2) + Bytes.mid(7, 4) + QByteArray(1, '\0');
    case TKind::qkEcho: {
        const qsizetype open = Bytes.indexOf('"');
        // For OUT "ok" the quotes are at 4 and 7, so this takes 2 bytes from 5.
        return Bytes.mid(open + 1, Bytes.indexOf('"', open + 1) - open - 1) + "\r\n";
    }
    case TKind::qkLabelCount:
        return '"' + QByteArray::number(labelsPrinted) + '"';
    // Status queries go through StatusAnswer; here they give an empty answer.
    case TKind::qkStatus:
        break;
    }
    return {};
}
