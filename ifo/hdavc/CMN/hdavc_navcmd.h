// Navigation commands of movie objects and menu buttons: the 12-byte form (operation,
// destination and source words, big-endian) to and from a command record.
#pragma once

#include "mpr/utils/mpr_types.h"

struct NavOperand {
    Int32 kind;  // 0 immediate, 1 general register, 2 system register, -1 none
    UInt32 value;
};

// The flag fields of the set-system commands (SetStream, SetButtonPage). Their operand
// kinds and the values SetStream's source, SetNVTimer's and SetButtonPage's operands
// carry are in the command's destination and source; register operands are kind 1.
struct NavSetSystemFields {
    UInt8 flagA;  // SetStream destination bit 31, SetButtonPage destination bit 31
    UInt32 valueA;  // SetStream destination bits from 16
    UInt8 flagB;    // SetStream destination bit 15
    UInt8 flagC;    // SetStream destination bit 14
    UInt32 valueB;  // SetStream destination bits from 0
    UInt8 sourceFlag;  // source bit 31
};

struct NavCommand {
    Int32 kind;  // 0-40 as below, -1 a word that is no valid command
    NavOperand destination;
    NavOperand source;
    NavSetSystemFields special;
};

class hdAvcIfo_NavCmd {
public:
    enum Kind : Int32 {
        kInvalid = -1,
        kNop = 0, kGoTo, kBreak, kJumpObject, kJumpTitle, kCallObject, kCallTitle, kResume,
        kPlayPL, kPlayPLatPI, kPlayPLatMK, kTerminatePL, kLinkPI, kLinkMK,
        kBC = 16, kEQ, kNE, kGE, kGT, kLE, kLT,
        kMove = 23, kSwap, kAdd, kSub, kMul, kDiv, kMod, kRnd, kAnd, kOr, kXor, kBitSet, kBitClear,
        kShiftLeft, kShiftRight,
        kSetStream = 38, kSetNVTimer, kSetButtonPage,
    };
    static constexpr UInt32 kCommandSize = 12;
    static constexpr NavOperand kNoOperand{-1, 0};

    // A command of the given kind and operands (special fields zero).
    static NavCommand Make(Int32 kind, NavOperand destination = kNoOperand, NavOperand source = kNoOperand);
    // The output is written only on success.
    static UInt32 EncodeCommand(const NavCommand* command, UInt8* bytes);
    static UInt32 DecodeCommand(const UInt8* bytes, NavCommand* command);
};
