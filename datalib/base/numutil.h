// Number helpers of the device data library: parsing with a chosen decimal separator, rounding to a
// step, absolute values without overflow, a byte XOR, the CRC over bytes and a lower-bound binary
// search over any indexed list. Parsing never depends on the process locale: the text is read with
// the host's decimal point (the host hook), '.' unless the program says otherwise.
#pragma once

#include <cstddef>
#include <cstdint>

// The host's decimal point, as a character code ('.' by default; '.' too when the hook answers
// something that is no character).
int DecimalPoint(void);

// The number in the whole text. With decimal the host's decimal point the text is read as it
// stands; otherwise the first occurrence of decimal (for 0: the first '.' or ',') stands for the
// decimal point. NaN for a null or empty text, a text that is no number or one with characters
// after the number. Leading white space is skipped, as the runtime's conversion does.
long double ParseNumber(const char *text, int decimal);

// step x floor(value / step + 0.5) in single precision; 0 stays 0. A step of 0, and a quotient too
// large for a float, leave the value as it is.
float RoundToStep(float value, float step);

// Absolute values. The most negative value of each integer type has no positive counterpart and is
// answered as it is (AbsI32(INT32_MIN) == INT32_MIN), computed without overflow.
int8_t AbsI8(int8_t value);
int16_t AbsI16(int16_t value);
int32_t AbsI32(int32_t value);
float AbsF32(float value);
double AbsF64(double value);

// The seed XOR each of length bytes; the seed for a length of 0 or null bytes.
uint8_t XorBytes(uint8_t seed, const void *bytes, size_t length);

// Crc32Mpeg over the bytes, continuing crc.
uint32_t Crc32Bytes(uint32_t crc, const void *bytes, size_t length);

// Three-way comparison of the element at index with the key: positive when the element lies before
// the key, 0 when it matches, negative when it lies after.
typedef int (*tBinarySearchCompare)(const void *base, int index, const void *key);

// Lower-bound search over count elements: the answer is the index of the first matching element
// (also in *nearest), or -1. Without a match *nearest (when given) is the index of the last element
// before the key's place: the one below the first element after the key (0 when that is the first
// element), or count - 1 when every element lies before the key (-1 for an empty list or a null
// comparator).
int BinarySearch(const void *base, int count, const void *key, tBinarySearchCompare compare, int *nearest);
