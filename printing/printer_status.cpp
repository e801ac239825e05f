#include "printer_status.h"

namespace {

// ESC/POS status bytes: bits 1 and 4 always set, bits 0 and 7 always clear.
bool IsEscPosStatusByte(uchar b) {
    return (b & 0x93) == 0x12;
}

TPrinterState EscPosState(const QByteArray& answer) {
    for (char b : answer)
        if (!IsEscPosStatusByte(uchar(b)))
            return TPrinterState::psOffline;
    const auto printer = uchar(answer[0]); // DLE EOT 1
    const auto cause = uchar(answer[1]);   // DLE EOT 2: offline cause
    const auto error = uchar(answer[2]);   // DLE EOT 3: error cause
    const auto paper = uchar(answer[3]);   // DLE EOT 4: roll paper sensor
    if ((paper & 0x60) || (cause & 0x20))  // paper end detected; stopped at paper end
        return TPrinterState::psPaperOut;
    if (cause & 0x04) // cover open
        return TPrinterState::psCoverOpen;
    if (error & 0x08) // autocutter error: paper caught in the cutter
        return TPrinterState::psPaperJam;
    if ((printer & 0x08) || (cause & 0x40) || (error & 0x64)) // offline, or another error
        return TPrinterState::psOffline;
    return TPrinterState::psReady;
}

TPrinterState TsplState(uchar status) {
    if (status & 0x04) // out of paper
        return TPrinterState::psPaperOut;
    if (status & 0x01) // head opened
        return TPrinterState::psCoverOpen;
    if (status & 0x02) // paper jam
        return TPrinterState::psPaperJam;
    if (status & 0x98) // out of ribbon, paused, other error
        return TPrinterState::psOffline;
    return TPrinterState::psReady; // 0x20 (printing) is ready too
}

} // namespace

QString PrinterStateText(TPrinterState state) {
    switch (state) {
    case TPrinterState::psReady:
        return QStringLiteral("ready");
    case TPrinterState::psPaperOut:
        return QStringLiteral("paper out");
    case TPrinterState::psCoverOpen:
        return QStringLiteral("cover open");
    case TPrinterState::psPaperJam:
        return QStringLiteral("paper jam");
    case TPrinterState::psOffline:
        break;
    }
    return QStringLiteral("offline");
}

QByteArray PrinterStatusQuery(TPrinterLanguage language) {
    switch (language) {
    case TPrinterLanguage::plEscPos:
        return QByteArray("\x10\x04\x01\x10\x04\x02\x10\x04\x03\x10\x04\x04", 12);
    case TPrinterLanguage::plTspl:
        return QByteArray("\x1b!?", 3);
    default:
        return {};
    }
}

int PrinterStatusAnswerLength(TPrinterLanguage language) {
    switch (language) {
    case TPrinterLanguage::plEscPos:
        return 4;
    case TPrinterLanguage::plTspl:
        return 1;
    default:
        return 0;
    }
}

TPrinterState ParsePrinterStatus(TPrinterLanguage language, const QByteArray& answer) {
    const int length = PrinterStatusAnswerLength(language);
    if (length == 0 || answer.size() < length)
        return TPrinterState::psOffline;
    return language == TPrinterLanguage::plEscPos ? EscPosState(answer.left(length))
                                                  : TsplState(uchar(answer[0]));
}

namespace {
constexpr int CompletionNumbers = 10000;
const QByteArray TsplToken = QByteArrayLiteral("STIKORA-");
const QByteArray CpclCountQuery =
    QByteArrayLiteral("! U1 getvar \"odometer.total_label_count\"\r\n");

QByteArray FourDigits(int number) {
    return QByteArray::number(((number % CompletionNumbers) + CompletionNumbers) %
                              CompletionNumbers)
        .rightJustified(4, '0');
}

// A number of four digits at `at`, or -1.
int DigitsAt(const QByteArray& bytes, qsizetype at) {
    if (at + 4 > bytes.size())
        return -1;
    int number = 0;
    for (qsizetype i = at; i < at + 4; ++i) {
        if (bytes[i] < '0' || bytes[i] > '9')
            return -1;
        number = number * 10 + (bytes[i] - '0');
    }
    return number;
}
} // namespace

QByteArray PrinterCompletionQuery(TPrinterLanguage language, int number) {
    switch (language) {
    case TPrinterLanguage::plEscPos:
        return QByteArray("\x1d\x28\x48\x06\x00\x30\x30", 7) + FourDigits(number);
    case TPrinterLanguage::plTspl:
        return "OUT \"" + TsplToken + FourDigits(number) + "\"\r\n";
    case TPrinterLanguage::plCpcl:
        return CpclCountQuery;
    }
    return {};
}

QList<int> TCompletionAnswers::Take(const QByteArray& bytes) {
    FPending += bytes;
    QList<int> answered;
    switch (FLanguage) {
    case TPrinterLanguage::plEscPos: {
        // 37h 22h d1 d2 d3 d4 00h, between which status bytes may come.
        qsizetype at = 0;
        while ((at = FPending.indexOf("\x37\x22", at)) >= 0 && at + 7 <= FPending.size()) {
            const int number = DigitsAt(FPending, at + 2);
            if (number >= 0 && FPending[at + 6] == '\0') {
                answered << number;
                FPending.remove(0, at + 7);
                at = 0;
            } else {
                ++at;
            }
        }
        break;
    }
    case TPrinterLanguage::plTspl: {
        qsizetype at = 0;
        while ((at = FPending.indexOf(TsplToken)) >= 0 &&
               at + TsplToken.size() + 4 <= FPending.size()) {
            const int number = DigitsAt(FPending, at + TsplToken.size());
            if (number >= 0)
                answered << number;
            FPending.remove(0, at + TsplToken.size() + 4);
        }
        break;
    }
    case TPrinterLanguage::plCpcl: {
        // "N": the count between two double quotes.
        qsizetype open = 0;
        while ((open = FPending.indexOf('"')) >= 0) {
            const qsizetype close = FPending.indexOf('"', open + 1);
            if (close < 0)
                break;
            answered << -1;
            FPending.remove(0, close + 1);
        }
        break;
    }
    }
    // What cannot start an answer is dropped, so that a talkative printer cannot grow it.
    if (FPending.size() > 4096)
        FPending = FPending.right(64);
    return answered;
}
