// Private to the channel-plan module: the packed fields of a channel record and the value tests
// behind the record rules. Only chrules.cpp, chplan.cpp, chplan_dict.cpp and chaccess.cpp read a
// record's bits.
//
// Type byte: bits 0-3 type, bits 4-5 SNR method. Packed word by type:
//   analog   bits 0-3 standard, 4-5 colour system, 6-7 audio, 8-31 second audio offset (signed Hz)
//   single   bits 0-13 noise bandwidth (kHz), 14-27 noise offset (signed kHz)
//   digital, dvbt, dvbt2   bits 0-23 bandwidth (Hz)
//   J.83     bits 0-1 constellation, 2-14 symbol rate (kS/s)
#pragma once

#include "channels/chplan.h"

#include <cstdint>

namespace ChFields {

inline uint32_t bits(uint32_t word, unsigned first, unsigned width)
{
    return (word >> first) & ((1u << width) - 1u);
}

inline void putBits(uint32_t &word, unsigned first, unsigned width, uint32_t value)
{
    const uint32_t mask = ((1u << width) - 1u) << first;
    word = (word & ~mask) | ((value << first) & mask);
}

// Two's complement field of width bits read as a signed number.
inline int32_t signedBits(uint32_t word, unsigned first, unsigned width)
{
    const uint32_t raw = bits(word, first, width);
    const uint32_t sign = 1u << (width - 1);
    return (raw & sign) ? int32_t(raw) - int32_t(1u << width) : int32_t(raw);
}

inline uint32_t type(const tChannel &c)
{
    return c.type & 0x0Fu;
}
inline void setType(tChannel &c, uint32_t t)
{
    c.type = uint8_t((c.type & 0xF0u) | (t & 0x0Fu));
}
inline uint32_t snr(const tChannel &c)
{
    return (c.type >> 4) & 0x03u;
}
inline void setSnr(tChannel &c, uint32_t s)
{
    c.type = uint8_t((c.type & 0x0Fu) | ((s & 0x03u) << 4));
}

inline bool isJ83(uint32_t t)
{
    return t == CH_TYPE_J83A || t == CH_TYPE_J83B || t == CH_TYPE_J83C;
}
inline bool hasStoredBandwidth(uint32_t t)
{
    return t == CH_TYPE_DIGITAL || t == CH_TYPE_DVBT || t == CH_TYPE_DVBT2;
}

// Analog.
inline uint32_t standard(const tChannel &c)
{
    return bits(c.word, 0, 4);
}
inline void setStandard(tChannel &c, uint32_t v)
{
    putBits(c.word, 0, 4, v);
}
inline uint32_t colorSystem(const tChannel &c)
{
    return bits(c.word, 4, 2);
}
inline void setColorSystem(tChannel &c, uint32_t v)
{
    putBits(c.word, 4, 2, v);
}
inline uint32_t audio(const tChannel &c)
{
    return bits(c.word, 6, 2);
}
inline void setAudio(tChannel &c, uint32_t v)
{
    putBits(c.word, 6, 2, v);
}
inline int32_t audio2Offset(const tChannel &c)
{
    return signedBits(c.word, 8, 24);
}
inline void setAudio2Offset(tChannel &c, int32_t hz)
{
    putBits(c.word, 8, 24, uint32_t(hz));
}

// Single carrier, kHz in the record.
inline uint32_t noiseBwKhz(const tChannel &c)
{
    return bits(c.word, 0, 14);
}
inline void setNoiseBwKhz(tChannel &c, uint32_t v)
{
    putBits(c.word, 0, 14, v);
}
inline int32_t noiseOffsetKhz(const tChannel &c)
{
    return signedBits(c.word, 14, 14);
}
inline void setNoiseOffsetKhz(tChannel &c, int32_t v)
{
    putBits(c.word, 14, 14, uint32_t(v));
}

// Digital, dvbt, dvbt2.
inline uint32_t bandwidth(const tChannel &c)
{
    return bits(c.word, 0, 24);
}
inline void setBandwidth(tChannel &c, uint32_t hz)
{
    putBits(c.word, 0, 24, hz);
}

// J.83.
inline uint32_t qam(const tChannel &c)
{
    return bits(c.word, 0, 2);
}
inline void setQam(tChannel &c, uint32_t v)
{
    putBits(c.word, 0, 2, v);
}
inline uint32_t symbolRate(const tChannel &c)
{
    return bits(c.word, 2, 13);
}
inline void setSymbolRate(tChannel &c, uint32_t ksps)
{
    putBits(c.word, 2, 13, ksps);
}

// Value tests, on numbers not yet packed (so a value too wide for its field is refused, not cut).
// Twice the distance from f to the nearer band limit, 0 outside the band.
int64_t headroom(uint32_t freq);
bool freqValid(uint32_t type, int64_t freq);
bool standardFits(uint32_t freq, uint32_t code);
bool systemAllowed(uint32_t code, uint32_t colorSystem);
bool audioAllowed(uint32_t code, uint32_t audio);
// Range of the second audio offset for a standard code; false for an unknown code.
bool audio2Range(uint32_t code, int32_t &low, int32_t &high);
bool audio2OffsetValid(uint32_t code, uint32_t audio, int64_t hz);
bool noiseBwValid(int64_t hz);
bool noiseOffsetValid(uint32_t freq, int64_t hz);
int32_t noiseOffsetMin(uint32_t freq);
int32_t noiseOffsetMax(uint32_t freq);
// Bandwidth test for a digital, dvbt or dvbt2 record with the given stored bandwidth.
bool bandwidthValid(const tChannel &c, int64_t hz);
bool symbolRateValid(const tChannel &c, int64_t ksps);

// Channel i of the plan; null for a null plan or an index at or above the count.
inline tChannel *channelAt(tChPlan *plan, uint32_t i)
{
    return plan != nullptr && plan->records != nullptr && i < plan->count ? &plan->records[i] : nullptr;
}
inline const tChannel *channelAt(const tChPlan *plan, uint32_t i)
{
    return plan != nullptr && plan->records != nullptr && i < plan->count ? &plan->records[i] : nullptr;
}

// Selection and capacity of a load: a selection 0-3 and at most 240 channels for both kinds, 140 for
// TV alone, 100 for FM alone or none.
bool loadArgumentsValid(uint32_t selection, uint32_t capacity);

// Whether channel c of the plan may take type t within the plan's TV and FM limits.
bool typeChangeAllowed(const tChPlan &plan, const tChannel &c, uint32_t t);

} // namespace ChFields
