#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// How the virtual printer says it is, when asked.
enum class TVirtualState { vsReady, vsPaperOut, vsCoverOpen, vsPaperJam };

// "ready", "paper-out", "cover-open", "paper-jam"; nothing for any other name.
std::optional<TVirtualState> VirtualStateNamed(const QString& name);

// A status query at the front of the bytes, answered as a printer in `state` answers it:
// ESC/POS DLE EOT n (n 1 to 4, one status byte each) and TSPL ESC ! ? (one byte).
struct TStatusReply {
    qsizetype Used = 0; // 0: the bytes do not start with a query
    QByteArray Answer;
    // The bytes could still become a query: wait for more before deciding.
    bool NeedMore = false;

    static TStatusReply Match(QByteArrayView bytes, TVirtualState state);
};
