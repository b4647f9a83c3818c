// TV standards and TV channel systems: the built-in constant tables of analog television. The
// standard table gives the carrier offsets and bandwidths of each analog standard row; the four
// channel systems give a region's channel raster (numbers, names, vision carriers and standards).
// A system is read through a handle from TvSysOpen; every per-channel getter goes from the row's
// standard code through the standard map to its standard row. Nothing here writes the tables.
#pragma once

#include <cstddef>
#include <cstdint>

// Rows of the standard table and entries of the standard map.
enum
{
    TVSTD_ROW_COUNT = 11,
    TVSTD_CODE_COUNT = 8
};

// A carrier that a standard does not have, and the answer of the offset getters for an invalid row.
#define TVSTD_NONE 0x7FFFFFFF

// Built-in TV systems, indexed 0-3 (the value of the setting "common/TvSystem").
enum
{
    TVSYS_COUNT = 4
};

// Result codes of TvSysOpen.
enum
{
    TVSYS_OK = 0,
    TVSYS_ERR_INDEX = 1,
    TVSYS_ERR_NO_MEMORY = 2
};

// One analog standard row (Hz).
struct tTvStandard
{
    int32_t visionPosition; // > 0: from the lower edge up; <= 0: negated, from the upper edge down
    uint32_t videoBandwidth;
    uint32_t channelBandwidth;
    uint32_t vestigialBandwidth;
    int32_t soundOffset;   // from the vision carrier; negative lies below it
    uint32_t nicamOffset;  // TVSTD_NONE for none
    uint32_t sound2Offset; // TVSTD_NONE for none
    uint8_t attr1;         // two 4-bit codes: low and high nibble
    uint8_t attr2;
    uint8_t spare[2];
};

// One channel row of a system.
struct tTvChannel
{
    uint16_t visionCarrier; // units of 125 kHz
    uint8_t standard;       // low nibble standard code 0-7, high nibble colour system 0-3
    uint8_t spare;
    char number[4]; // NUL-terminated channel number text
    char name[12];  // NUL-terminated channel name text, often empty
};

struct tTvSystemHeader
{
    uint32_t count;
    char name[17];
    char letters[3]; // letters that occur in the channel numbers, 0 where there is none
};

// The constant descriptor of a built-in system.
struct tTvSystemTable
{
    const tTvSystemHeader *header;
    const tTvChannel *channels;
};

// The handle: a heap cell pointing at a constant descriptor; closing frees only the cell.
struct tTvSystem
{
    const tTvSystemTable *table;
};

// Standard row (0-10) of a standard code 0-7 (B, G, H, D, K, I, M, N); -1 above 7.
int TvStdRowOfStandard(uint32_t code);

// Standard getters over a row index 0-10; a row above 10 answers TVSTD_NONE or -1 as noted.
uint32_t TvStdLowerOffset(uint32_t row);       // lower edge up to the vision carrier; TVSTD_NONE
uint32_t TvStdUpperOffset(uint32_t row);       // vision carrier up to the upper edge; TVSTD_NONE
int32_t TvStdSoundOffset(uint32_t row);        // TVSTD_NONE
uint32_t TvStdNicamOffset(uint32_t row);       // TVSTD_NONE
uint32_t TvStdSound2Offset(uint32_t row);      // TVSTD_NONE
int32_t TvStdVideoBandwidth(uint32_t row);     // -1
int32_t TvStdChannelBandwidth(uint32_t row);   // -1
int32_t TvStdVestigialBandwidth(uint32_t row); // -1
int TvStdAttr1Low(uint32_t row);               // -1
int TvStdAttr1High(uint32_t row);              // -1
int TvStdAttr2Low(uint32_t row);               // -1
int TvStdAttr2High(uint32_t row);              // -1

// Opens built-in system 0-3; null with TVSYS_ERR_INDEX or TVSYS_ERR_NO_MEMORY in *result (if given).
tTvSystem *TvSysOpen(uint32_t index, int *result);
void TvSysClose(tTvSystem *system);

// Copies a system's name into buffer (at most size bytes, always terminated): 0. An invalid index or
// handle, or no buffer, answers 1 and leaves the buffer empty; size 0 answers 1 and writes nothing.
int TvSysNameOf(uint32_t index, char *buffer, size_t size);
int TvSysName(const tTvSystem *system, char *buffer, size_t size);

// Channel count; 0 for a null handle.
uint32_t TvSysCount(const tTvSystem *system);

// Index of the first channel whose number (or name) equals text exactly; -1 when none does. An empty
// text names no channel.
int TvSysFindNumber(const tTvSystem *system, const char *text);
int TvSysFindName(const tTvSystem *system, const char *text);

// Letter byte i (0-2) of the header; 0 for a null handle or i above 2.
char TvSysNumberLetter(const tTvSystem *system, uint32_t i);

// Frequencies of channel i in Hz; 0 for a null handle or i at or above the count.
uint32_t TvSysVisionCarrier(const tTvSystem *system, uint32_t i);
uint32_t TvSysLowerEdge(const tTvSystem *system, uint32_t i);
uint32_t TvSysUpperEdge(const tTvSystem *system, uint32_t i);
uint32_t TvSysCentre(const tTvSystem *system, uint32_t i);
uint32_t TvSysSoundCarrier(const tTvSystem *system, uint32_t i);

// Values of channel i's standard; invalid handle or index as noted.
int32_t TvSysSoundOffset(const tTvSystem *system, uint32_t i);      // TVSTD_NONE
int32_t TvSysChannelBandwidth(const tTvSystem *system, uint32_t i); // -1
int32_t TvSysVideoBandwidth(const tTvSystem *system, uint32_t i);   // -1
int TvSysStandard(const tTvSystem *system, uint32_t i);             // code 0-7; -1
int TvSysColorSystem(const tTvSystem *system, uint32_t i);          // 0 auto, 1 pal, 2 secam, 3 ntsc; -1

// Texts of channel i inside the constant table; null for an invalid handle or index.
const char *TvSysNumber(const tTvSystem *system, uint32_t i);
const char *TvSysChannelName(const tTvSystem *system, uint32_t i);
