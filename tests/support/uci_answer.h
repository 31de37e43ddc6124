// The engine's answer to "uci", exactly as an interface reads it: the id
// lines, then the option list. Power mode lists the tuning options and the
// strength limit; normal mode lists its Strength and Style combos instead.
// Both modes end the list with the same options, and "uciok" follows.
#pragma once

inline constexpr char kIdLines[] =
    "id name Tarvik 0.17a VQ\n"
    "id author Orvin Halbek (based on Selvaro by Teodan Marulis)\n";

// The options only power mode lists, in order, with their start values.
inline constexpr char kPowerModeOptions[] =
    "option name Queen type spin default 975 min 0 max 1200\n"
    "option name Rook type spin default 500 min 0 max 1200\n"
    "option name Bishop type spin default 335 min 0 max 1200\n"
    "option name Knight type spin default 325 min 0 max 1200\n"
    "option name OwnMobility type spin default 110 min 0 max 300\n"
    "option name OppMobility type spin default 100 min 0 max 300\n"
    "option name OwnAttack type spin default 100 min 0 max 300\n"
    "option name OppAttack type spin default 100 min 0 max 300\n"
    "option name LMRbase type spin default 6 min 1 max 100\n"
    "option name LMRstep type spin default 4 min 0 max 100\n"
    "option name FutilityDepth type spin default 4 min 0 max 8\n"
    "option name FutilityBase type spin default 100 min 0 max 1000\n"
    "option name FutilityStep type spin default 20 min 0 max 100\n"
    "option name UCI_Elo type spin default 2600 min 600 max 2600\n"
    "option name UCI_LimitStrength type check default false\n";

// The options every mode lists last, in order, with their start values.
inline constexpr char kEveryModeOptions[] =
    "option name Book type combo var active var broad var classic var hypermodern var gambit "
    "var normal var tarvik var tournament default tournament\n"
    "option name Verbose type check default false\n"
    "option name Analyse type check default false\n"
    "option name VerifyBook type check default false\n"
    "option name PositionLearning type check default false\n"
    "option name Hash type spin default 16 min 1 max 4096\n"
    "option name Clear Hash type button\n"
    "option name Threads type spin default 1 min 1 max 256\n"
    "option name MultiPV type spin default 1 min 1 max 64\n"
    "option name Move Overhead type spin default 0 min 0 max 5000\n"
    "option name UCI_Chess960 type check default false\n"
    "option name Ponder type check default false\n";
