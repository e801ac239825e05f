#pragma once

#include "print_label.h"

#include <memory>
#include <vector>

// A label: the canvas size in pixels and its lines in print order (line 0 on top).
// The list owns its lines; the barcode pictures are shared with any copy.
class TPrintLabels {
public:
    TPrintLabels() = default;
    TPrintLabels(const TPrintLabels&) = delete;
    TPrintLabels& operator=(const TPrintLabels&) = delete;

    qint32 Width() const { return FWidth; }
    void SetWidth(qint32 width) { FWidth = width; }
    qint32 Height() const { return FHeight; }
    void SetHeight(qint32 height) { FHeight = height; }

    int Count() const { return int(FLines.size()); }
    void Clear() { FLines.clear(); }
    // A new line with the default values, appended and owned by the list.
    TPrintLabel& Add();
    // Makes this list a copy of `source`: size and lines; pictures are shared, the
    // barcode counters and the double-label flag are not copied.
    void CopyFrom(const TPrintLabels& source);
    // Throws "Argument out of range" outside 0..Count-1.
    TPrintLabel& GetPrintLabelByIndex(int index) const;
    // The first line whose text equals `text` exactly, or null.
    TPrintLabel* GetPrintLabel(const QString& text) const;
    bool HasBarcode() const;

    // Barcode picture requests of the last download, and how many have reported back.
    qint32 TotalBarcodeCount() const { return FTotalBarcodeCount; }
    qint32 InternalCount() const { return FInternalCount; }
    // A download of `total` pictures begins: none has reported back yet.
    void StartBarcodeCount(qint32 total) {
        FTotalBarcodeCount = total;
        FInternalCount = 0;
    }
    // One more request has reported back; true when that makes all of them.
    bool CountBarcodeAnswer() { return ++FInternalCount == FTotalBarcodeCount; }
    // Some request of the last download has not reported back (yet).
    bool BarcodesOutstanding() const { return FInternalCount < FTotalBarcodeCount; }

    // Kept with the label; whether it prints single or double is the caller's setting.
    bool PrintDoubleLabel() const { return FPrintDoubleLabel; }
    void SetPrintDoubleLabel(bool value) { FPrintDoubleLabel = value; }

private:
    qint32 FWidth = 0;
    qint32 FHeight = 0;
    qint32 FTotalBarcodeCount = 0;
    qint32 FInternalCount = 0;
    bool FPrintDoubleLabel = false;
    std::vector<std::unique_ptr<TPrintLabel>> FLines;
};
