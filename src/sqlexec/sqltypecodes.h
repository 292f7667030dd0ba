#pragma once

// ODBC SQL type codes (sql.h / sqlext.h), here so the readers of a result need no driver
// header.
namespace sqltype {
enum : int {
    Char = 1,
    Numeric = 2,
    Decimal = 3,
    Integer = 4,
    SmallInt = 5,
    Float = 6,
    Real = 7,
    Double = 8,
    Date2 = 9, // ODBC 2's date, time and time stamp
    Time2 = 10,
    TimeStamp2 = 11,
    VarChar = 12,
    Date = 91,
    Time = 92,
    TimeStamp = 93,
    LongVarChar = -1,
    Binary = -2,
    VarBinary = -3,
    LongVarBinary = -4,
    BigInt = -5,
    TinyInt = -6,
    Bit = -7,
    WChar = -8,
    WVarChar = -9,
    WLongVarChar = -10,
};
} // namespace sqltype
