#pragma once

#include <QString>

// Data kinds of a record-set field. The storage type each kind keeps its values in:
// text kinds QString, signed integers qint64, unsigned integers quint64, Boolean bool,
// floating kinds double, dates QDate, times QTime, date-times QDateTime, byte kinds QByteArray.
enum class TFieldType {
    ftUnknown,
    ftString,        // variable text
    ftFixedChar,     // fixed text
    ftWideString,    // variable wide text
    ftFixedWideChar, // fixed wide text
    ftMemo,
    ftWideMemo,
    ftShortint,  // 8-bit
    ftSmallint,  // 16-bit
    ftInteger,   // 32-bit
    ftLargeint,  // 64-bit
    ftByte,      // unsigned 8-bit
    ftWord,      // unsigned 16-bit
    ftLongWord,  // unsigned 32-bit
    ftLargeUint, // unsigned 64-bit
    ftAutoInc,
    ftBoolean,
    ftFloat,
    ftSingle,
    ftExtended,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBlob,
    ftBytes,
    ftGraphic,
};

bool IsTextFieldType(TFieldType type);
bool IsSignedIntegerFieldType(TFieldType type);
bool IsUnsignedIntegerFieldType(TFieldType type);
bool IsIntegerFieldType(TFieldType type);
bool IsFloatFieldType(TFieldType type);
bool IsNumericFieldType(TFieldType type);
bool IsTemporalFieldType(TFieldType type);
bool IsByteFieldType(TFieldType type);
// Large objects: blob, graphic, memo and wide memo.
bool IsBlobFieldType(TFieldType type);
// The large objects that hold bytes (pictures, files) rather than text: blob and graphic.
bool IsByteBlobFieldType(TFieldType type);
QString FieldTypeName(TFieldType type);
