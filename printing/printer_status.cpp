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
