#include "status_reply.h"

#include <QStringList>

namespace {

// ESC/POS real-time status bytes carry bits 1 and 4 set; 0x12 is "nothing to report".
constexpr uchar Fixed = 0x12;

uchar EscPosStatus(int n, TVirtualState state) {
    const bool ready = state == TVirtualState::vsReady;
    switch (n) {
    case 1: // printer: offline unless ready
        return ready ? Fixed : Fixed | 0x08;
    case 2: // offline cause: cover open, stopped at paper end, error
        return state == TVirtualState::vsCoverOpen  ? Fixed | 0x04
               : state == TVirtualState::vsPaperOut ? Fixed | 0x20
               : state == TVirtualState::vsPaperJam ? Fixed | 0x40
                                                    : Fixed;
    case 3: // error cause: autocutter error
        return state == TVirtualState::vsPaperJam ? Fixed | 0x08 : Fixed;
    default: // roll paper sensor: paper end
        return state == TVirtualState::vsPaperOut ? Fixed | 0x60 : Fixed;
    }
}

// TSPL ESC ! ?: 0x04 out of paper, 0x01 head opened, 0x02 paper jam.
uchar TsplStatus(TVirtualState state) {
    switch (state) {
    case TVirtualState::vsPaperOut:
        return 0x04;
    case TVirtualState::vsCoverOpen:
        return 0x01;
    case TVirtualState::vsPaperJam:
        return 0x02;
    case TVirtualState::vsReady:
        break;
    }
    return 0x00;
}

} // namespace

std::optional<TVirtualState> VirtualStateNamed(const QString& name) {
    const QStringList names{QStringLiteral("ready"), QStringLiteral("paper-out"),
                            QStringLiteral("cover-open"), QStringLiteral("paper-jam")};
    const qsizetype index = names.indexOf(name);
    if (index < 0)
        return std::nullopt;
    return TVirtualState(index);
}

TStatusReply TStatusReply::Match(QByteArrayView bytes, TVirtualState state) {
    TStatusReply reply;
    if (bytes.isEmpty())
        return reply;
    const auto first = uchar(bytes[0]);
    if (first == 0x10) {
        if (bytes.size() < 3) {
            reply.NeedMore = bytes.size() == 1 || uchar(bytes[1]) == 0x04;
            return reply;
        }
        const auto n = uchar(bytes[2]);
        if (uchar(bytes[1]) == 0x04 && n >= 1 && n <= 4) {
            reply.Used = 3;
            reply.Answer = QByteArray(1, char(EscPosStatus(n, state)));
        }
        return reply;
    }
    if (first == 0x1B) {
        if (bytes.size() < 3) {
            reply.NeedMore = bytes.size() == 1 || bytes[1] == '!';
            return reply;
        }
        if (bytes[1] == '!' && bytes[2] == '?') {
            reply.Used = 3;
            reply.Answer = QByteArray(1, char(TsplStatus(state)));
        }
    }
    return reply;
}
