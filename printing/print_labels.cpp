/*
 * Holds the lines of a label and finds them by position, by text or by the presence of a barcode.
 * Each line has its own heap block, so a reference from Add stays valid while the list grows,
 * until the lines are destroyed.
 */
#include "print_labels.h"

#include "base/exception.h"

QString BarcodeTypeCodeName(TPrintLabelBarcodeType type) {
    static const char* const names[] = {"NONE", "Code128", "QRCode"};
    const auto ordinal = std::size_t(type);
    if (ordinal >= std::size(names))
        throw TException(QStringLiteral("Argument out of range"));
    return QString::fromLatin1(names[ordinal]);
}

TPrintLabel& TPrintLabels::Add() {
    FLines.push_back(std::make_unique<TPrintLabel>());
    return *FLines.back();
}

void TPrintLabels::CopyFrom(const TPrintLabels& source) {
    // Without this, clearing the list would destroy the very lines about to be copied.
    if (&source == this)
        return;
    FLines.clear();
    FHeight = source.FHeight;
    FWidth = source.FWidth;
    FLines.reserve(source.FLines.size());
    for (const auto& line : source.FLines)
        FLines.push_back(std::make_unique<TPrintLabel>(*line));
}

// A const list still hands out a line that can be changed.
TPrintLabel& TPrintLabels::GetPrintLabelByIndex(int index) const {
    if (index < 0 || index >= Count())
        throw TException(QStringLiteral("Argument out of range"));
    return *FLines[std::size_t(index)];
}

TPrintLabel* TPrintLabels::GetPrintLabel(const QString& text) const {
    for (const auto& line : FLines)
        if (line->Text == text)
            return line.get();
    return nullptr;
}

bool TPrintLabels::HasBarcode() const {
    for (const auto& line : FLines)
        if (line->Barcode != TPrintLabelBarcodeType::None)
            return true;
    return false;
}
