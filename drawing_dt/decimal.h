// Decimal text of a float, for documents that are read back by a parser.
#pragma once

// The longest text format_decimal writes, its zero byte included ("-1.17549435e-38").
enum { DECIMAL_MAX = 24 };

// Writes the shortest decimal that a correctly rounding reader (strtof, sscanf "%f") turns
// back into the same float, and returns its length. Plain notation ("0.25", "1200",
// "0.00001") unless an exponent is more than three characters shorter ("1.5e-7", "1e20").
// The text has no locale: the
// decimal point is always '.'. NaN is written as 0 and an infinity as the largest float of
// its sign, since a document's number syntax has neither.
int format_decimal(char *out, float value);

// The longest text format_plain_decimal writes, its zero byte included: a sign, "0.", the 44
// zeros before the digits of the smallest floats and up to 9 digits.
enum { PLAIN_DECIMAL_MAX = 64 };

// The same shortest decimal, always in plain notation ("3000000000", "0.0000000015"), for
// readers that take no exponent in a number. NaN and infinities as format_decimal.
int format_plain_decimal(char *out, float value);
