#pragma once
// Banner, key, phrases, product list and checksum constants of record files.
// Reader and writer take them from here only: a file written with a banner
// must read back with every phrase group seen.
//
// The key line is a format constant that readers compare; it is not a
// credential and grants nothing.

#include <cstdint>

namespace KorFileBanner {

constexpr int kLineCount = 14;
constexpr int kLineWidth = 67;

// clang-format off
constexpr const char* kLines[kLineCount] = {
    "###################################################################",
    "#  Copyright (c) Korvane Systems. All rights reserved.            #",
    "#  1996-2026                                                      #",
    "#                                                                 #",
    "#  This record file format and the key below are property of      #",
    "#  Korvane Systems. Neither may be used, copied or reproduced     #",
    "#  in other software without prior written permission of          #",
    "#  Korvane Systems.                                               #",
    "#                                                                 #",
    "#  Contact: Korvane Systems, Record File Support                  #",
    "#  Postfach 5D, Korvane Park 1, support@korvane.example           #",
    "#                                                                 #",
    "#  KEY=ZP5D-KV7Q-2R9X-41MC PROD=51                                #",
    "###################################################################",
};

// The old generic banner, read only: its first line marks it, the others
// are 78 characters wide.
constexpr const char* kGenericLines[kLineCount] = {
    "#KSF 2.0 generic",
    "##############################################################################",
    "#  Copyright (c) Delmuro Software. All rights reserved.                      #",
    "#  1991-2004                                                                 #",
    "#                                                                            #",
    "#  The file format and key are the property of Delmuro Software and          #",
    "#  may not be used in other software without written permission of           #",
    "#  Delmuro Software.                                                         #",
    "#                                                                            #",
    "#  Contact: Delmuro Software, Technical Support                              #",
    "#  Korvane Park 1, support@delmuro.example                                   #",
    "#                                                                            #",
    "#  KEY=ZP5D-KV7Q-2R9X-41MC PROD=0                                            #",
    "##############################################################################",
};
// clang-format on

constexpr const char* kGenericMarker = "KSF 2.0 generic";

struct Phrase {
    int32_t group; // bit cleared in phraseMask when the phrase is seen
    const char* text;
};

constexpr int kPhraseCount = 9;
constexpr Phrase kPhrases[kPhraseCount] = {
    {1, "Copyright (c) Korvane Systems"},
    {1, "Copyright (c) Korvane Instruments"},
    {1, "Copyright (c) Delmuro Software"},
    {2, "file format and the key below are property of"},
    {2, "file format and key are the property of"},
    {4, "without prior written permission"},
    {4, "without written permission"},
    {4, "without the written permission"},
    {8, "KEY=ZP5D-KV7Q-2R9X-41MC"},
};

// The maker's tools: a producer among them gives checksum status 2.
constexpr int kProductCount = 35;
constexpr const char* kProducts[kProductCount] = {
    "ZEPHRANE",   "ZEPHRANE5D", "KORSIM",    "KORMESH",  "KORPROC",  "KORDEV",   "KORTCAD",
    "KORFLOW",    "KORGRID",    "KOREDIT",   "KOROPT",   "KORSTAT",  "KORPLOT",  "KORVIEW",
    "KORFIT",     "KORCIRC",    "KORLAYOUT", "KORCAL",   "KOREXTRACT", "KORDOE", "KORRUN",
    "KORBATCH",   "KORCONV",    "KORMERGE",  "KORCUT",   "KORMOVE",  "KORTHERM", "KOROPTIC",
    "KORSTRESS",  "KORQUANT",   "KORNOISE",  "KORDIFF",  "KORIMPL",  "KORETCH",  "KORDEPO",
};

// Checksum: ((sum ^ seed) * multiplier) ^ mix, then the producer's bytes
// folded in; low 31 bits, zeroFallback when those are 0.
constexpr uint32_t kSeed = 0x5A3C96E1u;
constexpr uint32_t kMultiplier = 0x01000193u;
constexpr uint32_t kMix = 0x2F6B1D47u;
constexpr uint32_t kZeroFallback = 0x1D2C3B4Au;

} // namespace KorFileBanner
