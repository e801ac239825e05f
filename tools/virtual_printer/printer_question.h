#pragma once

#include "status_reply.h"

#include <QByteArray>
#include <QByteArrayView>

// A question a sender asks the printer between jobs, in its own language. Status queries
// are answered at once; the others ask "are you done?" and are answered only once every
// job sent before them has been printed, so a sender learns that its labels are out.
struct TPrinterQuestion {
    enum class TKind {
        qkStatus,     // ESC/POS DLE EOT n, TSPL ESC ! ?
        qkProcessId,  // ESC/POS GS ( H fn 48 d1..d4: answered 37 22 d1..d4 00
        qkEcho,       // TSPL OUT "TEXT": answered TEXT CR LF
        qkLabelCount, // CPCL ! U1 getvar "odometer.total_label_count": answered "N"
    };

    TKind Kind = TKind::qkStatus;
    QByteArray Bytes;      // as received
    qint64 Offset = 0;     // stream position of its first byte
    qint64 JobsBefore = 0; // jobs the decoder had finished before it

    bool IsStatus() const { return Kind == TKind::qkStatus; }
    QByteArray StatusAnswer(TVirtualState state) const;
    // The answer once the jobs before it are printed; `labelsPrinted` counts the labels
    // this printer has printed since it started.
    QByteArray CompletionAnswer(qint64 labelsPrinted) const;
};

// A question at the front of the bytes, or why not.
struct TQuestionMatch {
    qsizetype Used = 0; // 0: the bytes do not start with a question
    // The bytes could still become a question: wait for more before deciding. Never set
    // when the stream has ended.
    bool NeedMore = false;
    TPrinterQuestion::TKind Kind = TPrinterQuestion::TKind::qkStatus;

    static TQuestionMatch Any(QByteArrayView bytes, bool streamEnded);
    // Only GS ( H fn 48, which also ends an open ESC/POS job.
    static TQuestionMatch ProcessId(QByteArrayView bytes, bool streamEnded);
};
