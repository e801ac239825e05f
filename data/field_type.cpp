/*
 * Sorts the field kinds into groups for other code to branch on, and gives each kind a name. The
 * groups choose the parser, the range and the storage type in FieldValue::Convert, so moving a
 * kind to another group changes how its values are stored. Some groups overlap: memos are both
 * text and blobs. ftBoolean and ftUnknown belong to none of them, so callers have to test for
 * those directly.
 */
#include "field_type.h"

// Memos belong here as well as among the blobs, so FieldValue::Convert stores them as QString, not
// as bytes.
bool IsTextFieldType(TFieldType type) {
    switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedWideChar:
    case TFieldType::ftMemo:
    case TFieldType::ftWideMemo:
        return true;
    default:
        return false;
    }
}

// ftAutoInc is treated as a signed integer; ToSigned gives it the full 64-bit range, like
// ftLargeint.
bool IsSignedIntegerFieldType(TFieldType type) {
    switch (type) {
    case TFieldType::ftShortint:
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
    case TFieldType::ftAutoInc:
        return true;
    default:
        return false;
    }
}

bool IsUnsignedIntegerFieldType(TFieldType type) {
    switch (type) {
    case TFieldType::ftByte:
    case TFieldType::ftWord:
    case TFieldType::ftLongWord:
    case TFieldType::ftLargeUint:
        return true;
    default:
        return false;
    }
}

bool IsIntegerFieldType(TFieldType type) {
    return IsSignedIntegerFieldType(type) || IsUnsignedIntegerFieldType(type);
}

// ftCurrency and ftBCD are here too, so Convert stores them as double, and a decimal fraction such
// as 0.1 is held as a binary approximation.
bool IsFloatFieldType(TFieldType type) {
    switch (type) {
    case TFieldType::ftFloat:
    case TFieldType::ftSingle:
    case TFieldType::ftExtended:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
        return true;
    default:
        return false;
    }
}

bool IsNumericFieldType(TFieldType type) {
    return IsIntegerFieldType(type) || IsFloatFieldType(type);
}

bool IsTemporalFieldType(TFieldType type) {
    return type == TFieldType::ftDate || type == TFieldType::ftTime ||
           type == TFieldType::ftDateTime;
}

// Differs from IsBlobFieldType on both sides: ftBytes holds bytes but is no blob, while memos are
// blobs but hold text.
bool IsByteFieldType(TFieldType type) {
    return type == TFieldType::ftBlob || type == TFieldType::ftBytes ||
           type == TFieldType::ftGraphic;
}

bool IsBlobFieldType(TFieldType type) {
    return type == TFieldType::ftBlob || type == TFieldType::ftGraphic ||
           type == TFieldType::ftMemo || type == TFieldType::ftWideMemo;
}

// The overlap of the two groups above: blobs that Convert stores as QByteArray.
bool IsByteBlobFieldType(TFieldType type) {
    return type == TFieldType::ftBlob || type == TFieldType::ftGraphic;
}

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a new kind is added.
QString FieldTypeName(TFieldType type) {
    switch (type) {
    case TFieldType::ftUnknown:
        return QStringLiteral("Unknown");
    case TFieldType::ftString:
        return QStringLiteral("String");
    case TFieldType::ftFixedChar:
        return QStringLiteral("FixedChar");
    case TFieldType::ftWideString:
        return QStringLiteral("WideString");
    case TFieldType::ftFixedWideChar:
        return QStringLiteral("FixedWideChar");
    case TFieldType::ftMemo:
        return QStringLiteral("Memo");
    case TFieldType::ftWideMemo:
        return QStringLiteral("WideMemo");
    case TFieldType::ftShortint:
        return QStringLiteral("Shortint");
    case TFieldType::ftSmallint:
        return QStringLiteral("Smallint");
    case TFieldType::ftInteger:
        return QStringLiteral("Integer");
    case TFieldType::ftLargeint:
        return QStringLiteral("Largeint");
    case TFieldType::ftByte:
        return QStringLiteral("Byte");
    case TFieldType::ftWord:
        return QStringLiteral("Word");
    case TFieldType::ftLongWord:
        return QStringLiteral("LongWord");
    case TFieldType::ftLargeUint:
        return QStringLiteral("LargeUint");
    case TFieldType::ftAutoInc:
        return QStringLiteral("AutoInc");
    case TFieldType::ftBoolean:
        return QStringLiteral("Boolean");
    case TFieldType::ftFloat:
        return QStringLiteral("Float");
    case TFieldType::ftSingle:
        return QStringLiteral("Single");
    case TFieldType::ftExtended:
        return QStringLiteral("Extended");
    case TFieldType::ftCurrency:
        return QStringLiteral("Currency");
    case TFieldType::ftBCD:
        return QStringLiteral("BCD");
    case TFieldType::ftDate:
        return QStringLiteral("Date");
    case TFieldType::ftTime:
        return QStringLiteral("Time");
    case TFieldType::ftDateTime:
        return QStringLiteral("DateTime");
    case TFieldType::ftBlob:
        return QStringLiteral("Blob");
    case TFieldType::ftBytes:
        return QStringLiteral("Bytes");
    case TFieldType::ftGraphic:
        return QStringLiteral("Graphic");
    }
    // Reached only by a number cast to TFieldType that matches no enumerator; a listed kind
    // returns inside the switch.
    return QStringLiteral("Unknown");
}
